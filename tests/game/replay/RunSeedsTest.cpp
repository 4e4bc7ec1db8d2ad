/*
 * Pins down the seeds that runs are drawn from. Fixed values hold the mixing function and the
 * daily seeds to known results, while other tests check relations: equal seeds give equal draws,
 * different runs different seeds. Apply changes generators shared by the whole process, so a test
 * that draws from them seeds them first.
 */
#include "game/replay/RunSeeds.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/base/Random.h"
#include "toolkit/Pcg.h"

namespace dropshaft {
namespace {

using namespace std::chrono;

// SplitMix64's published outputs for the seed 0 (its first two steps).
TEST(RunSeeds, MixIsSplitMix64) {
  EXPECT_EQ(RunSeeds::Mix(0), 0xe220a8397b1dcdafULL);
  // The argument is the amount SplitMix64 adds to its state at each step, so it is the state after
  // one step from 0 and gives the second output.
  EXPECT_EQ(RunSeeds::Mix(0x9e3779b97f4a7c15ULL), 0x6e789e6aa1b965f4ULL);
}

// The daily seed is every player's: its values for a few dates, computed
// outside (Python's datetime for the day number), may never change.
TEST(RunSeeds, TheDailySeedIsAFunctionOfTheDateAlone) {
  const struct {
    year_month_day date;
    std::uint64_t seed;
  } cases[] = {
      {2026y / December / 23, 0x1078ba946e118088ULL},
      {1970y / January / 1, 0x5b5436896c95c15aULL},
      {2024y / February / 29, 0x57d94901617732c8ULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDate(c.date));
    // Whatever the generators were doing before.
    RunSeeds::Apply(12345);
    EXPECT_EQ(RunSeeds::Daily(c.date), c.seed);
    EXPECT_EQ(RunSeeds::Daily(*ParseDate(FormatDate(c.date))), c.seed);
  }
  std::set<std::uint64_t> year;
  for (sys_days d = sys_days{2026y / January / 1}; d < sys_days{2027y / January / 1}; d += days{1})
    year.insert(RunSeeds::Daily(year_month_day{d}));
  // 2026 has 365 days, so a full set means that no two of its dates share a seed.
  EXPECT_EQ(year.size(), 365u);
}

TEST(RunSeeds, ApplySeedsBothGeneratorsOfPlay) {
  RunSeeds::Apply(99);
  const std::uint32_t platforms = Velmora::Pcg::Default().NextUInt();
  const int engineDraw = engine::Random::Range(0, 1 << 30);
  RunSeeds::Apply(99);
  EXPECT_EQ(Velmora::Pcg::Default().NextUInt(), platforms);
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), engineDraw);
  // The shared generator must start exactly as a new one built from the same seed.
  EXPECT_EQ(platforms, Velmora::Pcg(99).NextUInt());
}

TEST(RunSeeds, AProcessSeedStartsWithItselfAndNeverRepeatsAShaft) {
  EXPECT_EQ(RunSeeds::ForRun(7, 0), 7u);
  std::set<std::uint64_t> seeds;
  for (std::int64_t run = 0; run < 1000; ++run) seeds.insert(RunSeeds::ForRun(7, run));
  EXPECT_EQ(seeds.size(), 1000u);
  EXPECT_NE(RunSeeds::ForRun(7, 1), RunSeeds::ForRun(8, 1));
}

TEST(RunSeeds, DatesAreReadOnlyWhenTheyAreOnTheCalendar) {
  // Both shape and calendar count: a missing zero or a trailing space is refused, and so is 29
  // February in 2023, which is not a leap year.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"2026-12-23", true}, {"2024-02-29", true},  {"2023-02-29", false}, {"2026-13-01", false},
      {"2026-00-10", false}, {"2026-1-01", false}, {"20261223", false},   {"2026-12-23 ", false},
      {"", false},          {"abcd-ef-gh", false}, {"2026-12-32", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDate(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(FormatDate(*ParseDate("2026-02-03")), "2026-02-03");
}

}  // namespace
}  // namespace dropshaft
