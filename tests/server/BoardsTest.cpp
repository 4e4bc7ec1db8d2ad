/*
 * Checks how a day is turned into its weekly board's name, and which board names resolve and to
 * what canonical form.
 */
#include <gtest/gtest.h>

#include "game/replay/RunSeeds.h"
#include "server/core/Boards.h"

namespace dropshaft::test {
namespace {

using server::Boards;

// ISO weeks as Python's datetime.date.isocalendar() gives them.
TEST(Boards, AWeeklyBoardIsNamedForTheIsoWeekOfItsDay) {
  // An ISO week belongs to the year that holds its Thursday: 2027-01-01 is a Friday, its week's
  // Thursday is 2026-12-31, so the board is 2026-W53.
  const std::pair<const char*, const char*> cases[] = {
      {"2026-12-25", "weekly-2026-W52"}, {"2027-01-01", "weekly-2026-W53"}, {"2021-01-03", "weekly-2020-W53"},
      {"2024-12-30", "weekly-2025-W01"}, {"2020-12-31", "weekly-2020-W53"}, {"2026-01-01", "weekly-2026-W01"},
  };
  for (const auto& [day, board] : cases) {
    const auto date = ParseDate(day);
    ASSERT_TRUE(date);
    EXPECT_EQ(Boards::WeeklyBoard(std::chrono::sys_days(*date)), board) << day;
  }
}

TEST(Boards, OnlyBoardsThatCanExistAreNamed) {
  Boards boards("lb-id");
  // The id given to the constructor is a second name for the all-time board.
  const std::pair<const char*, const char*> known[] = {
      {"all-time", "all-time"}, {"lb-id", "all-time"}, {"daily-2026-12-25", "daily-2026-12-25"},
      {"weekly-2026-W53", "weekly-2026-W53"}, {"weekly-2020-W53", "weekly-2020-W53"},
  };
  for (const auto& [name, canonical] : known) {
    auto r = boards.Resolve(name);
    ASSERT_TRUE(r.Ok()) << name;
    EXPECT_EQ(*r, canonical);
  }
  // 2021 has only 52 ISO weeks, so its W53 is refused, while 2020 and 2026 above do have one.
  for (const char* name : {"", "alltime", "daily-2026-02-30", "daily-26-12-25", "weekly-2021-W53", "weekly-2026-W00",
                           "weekly-2026-W5", "weekly-2026-53", "../etc", "daily-2026-12-25x"}) {
    EXPECT_FALSE(boards.Resolve(name).Ok()) << name;
  }
}

}  // namespace
}  // namespace dropshaft::test
