#include "game/replay/ReplayShelf.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Persistence.h"
#include "game/replay/DailyBests.h"
#include "game/replay/RunSeeds.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

Replay Scoring(int score) {
  Replay r;
  r.gameVersion = "1";
  r.score = score;
  r.result.score = score;
  r.frames.Append(engine::InputFrame{}, 2);
  r.result.frames = 2;
  return r;
}

// The shelf and the daily bests are written as the game writes them: by the
// engine's persistence, at the end of the frame in which they changed.
class Kept {
 public:
  template <class Files>
  explicit Kept(Files& files) : owner_(&files) {
    persistence_.Register(files);
  }
  ~Kept() { persistence_.Forget(owner_); }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

  void EndOfFrame() { persistence_.EndOfFrame(engine_); }

 private:
  const void* owner_;
  engine::Engine engine_;
  engine::Persistence persistence_;
};

std::size_t FilesIn(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(ReplayShelf, TheBestIsReplacedOnlyByABetterRunAndOutlivesTheProcess) {
  TempFolder folder;
  {
    ReplayShelf shelf(folder.Path(), true);
    Kept frames(shelf);
    EXPECT_FALSE(shelf.BestScore());
    // One run a frame, each frame ending as the game's do.
    for (const auto& [score, mayBeBest] : {std::pair{30, true}, {12, true}, {20, true}, {99, false}}) {
      shelf.Keep(Scoring(score), mayBeBest);  // a daily run (99) is never the best
      frames.EndOfFrame();
    }
    EXPECT_EQ(shelf.BestScore(), 30);
  }
  ReplayShelf again(folder.Path(), true);
  EXPECT_EQ(again.BestScore(), 30);
  std::string error;
  EXPECT_EQ(Replay::ReadFile(folder / ReplayShelf::LastFileName, error)->score, 99);
  EXPECT_EQ(again.Best(error)->score, 30);
}

TEST(ReplayShelf, ADamagedBestIsMovedAsideAndReplaced) {
  TempFolder folder;
  TempFolder::WriteText(folder / ReplayShelf::BestFileName, "{\"format\": \"dropshaft-re");
  ReplayShelf shelf(folder.Path(), true);
  EXPECT_FALSE(shelf.BestScore());
  EXPECT_EQ(FilesIn(folder.Path()), 1u);  // the damaged file, under another name
  EXPECT_FALSE(fs::exists(folder / ReplayShelf::BestFileName));
  Kept frames(shelf);
  shelf.Keep(Scoring(3));
  frames.EndOfFrame();
  EXPECT_EQ(ReplayShelf(folder.Path(), true).BestScore(), 3);
}

// A best that claims more than the protected best could hold (its score set
// to the largest int, say) would keep every real best run out: it is moved
// aside with one line, and the next run is the best.
TEST(ReplayShelf, ABestThatClaimsMoreThanTheProtectedBestIsMovedAside) {
  TempFolder folder;
  TempFolder::WriteText(folder / ReplayShelf::BestFileName, Scoring(2147483647).ToJson());
  engine::LogCapture log;
  ReplayShelf shelf(folder.Path(), true);
  shelf.SetTrustedCeiling([] { return std::optional<int>(40); });
  EXPECT_FALSE(shelf.BestScore());
  EXPECT_FALSE(fs::exists(folder / ReplayShelf::BestFileName));
  EXPECT_EQ(FilesIn(folder.Path()), 1u) << "moved aside, never deleted";
  const auto warnings = log.Texts(engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("higher score than the protected best"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("2147483647"), std::string::npos) << "the log never shows a score";

  Kept frames(shelf);
  shelf.Keep(Scoring(40));
  frames.EndOfFrame();
  EXPECT_EQ(ReplayShelf(folder.Path(), true).BestScore(), 40);
}

TEST(ReplayShelf, ABestWithinTheProtectedBestIsKept) {
  TempFolder folder;
  TempFolder::WriteText(folder / ReplayShelf::BestFileName, Scoring(40).ToJson());
  ReplayShelf shelf(folder.Path(), true);
  shelf.SetTrustedCeiling([] { return std::optional<int>(40); });
  EXPECT_EQ(shelf.BestScore(), 40);
  Kept frames(shelf);
  shelf.Keep(Scoring(40));
  frames.EndOfFrame();
  std::string error;
  EXPECT_EQ(shelf.Best(error)->score, 40) << "an equal run is no better one";
}

// The stored best is believed only as far as it plays out: a file whose
// claim or input was edited does not play out as it claims, and is moved
// aside with one line (no number in it); the next run is then the best.
TEST(ReplayShelf, AStoredBestIsKeptOnlyWhenItPlaysOutAsItClaims) {
  struct Case {
    const char* name;
    int playsTo;        // the score the stored run's input plays out to
    bool otherwiseSame; // the rest of its report is as claimed
    bool kept;
  };
  const Case cases[] = {
      {"plays out as it claims", 4711, true, true},
      {"claim raised above what it plays", 4700, true, false},
      {"claim lowered below what it plays", 4720, true, false},
      {"input edited: same score, another path", 4711, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const Replay stored = Scoring(4711);
    TempFolder::WriteText(folder / ReplayShelf::BestFileName, stored.ToJson());
    engine::LogCapture log;
    ReplayShelf shelf(folder.Path(), true);
    shelf.SetTrustedCeiling([] { return std::optional<int>(5000); });
    int plays = 0;
    shelf.PlayStoredBest([&](const Replay& replay) {
      ++plays;
      EXPECT_EQ(replay.result, stored.result);
      RunReport report = replay.result;
      report.score = c.playsTo;
      if (!c.otherwiseSame) report.check ^= 1;
      return report;
    });
    EXPECT_EQ(plays, 1);
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    if (c.kept) {
      EXPECT_EQ(shelf.BestScore(), 4711);
      EXPECT_TRUE(warnings.empty());
      EXPECT_EQ(FilesIn(folder.Path()), 1u);
      continue;
    }
    EXPECT_FALSE(shelf.BestScore());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("does not play out as the file claims"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("4711"), std::string::npos) << "the log never shows a score";
    EXPECT_FALSE(fs::exists(folder / ReplayShelf::BestFileName));
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "moved aside, never deleted";
    Kept frames(shelf);
    shelf.Keep(Scoring(7));
    frames.EndOfFrame();
    EXPECT_EQ(ReplayShelf(folder.Path(), true).BestScore(), 7) << "any real run replaces it";
  }
}

// The protected best is known only once the game's settings are loaded,
// after the stored best has been played: a played best above it is still
// moved aside at its first use.
TEST(ReplayShelf, APlayedBestAboveTheProtectedBestIsMovedAsideAtFirstUse) {
  TempFolder folder;
  TempFolder::WriteText(folder / ReplayShelf::BestFileName, Scoring(50).ToJson());
  engine::LogCapture log;
  ReplayShelf shelf(folder.Path(), true);
  std::optional<int> ceiling;
  shelf.SetTrustedCeiling([&] { return ceiling; });
  shelf.PlayStoredBest([](const Replay& replay) { return replay.result; });
  EXPECT_EQ(shelf.BestScore(), 50) << "not known yet: nothing is judged";
  ceiling = 40;
  EXPECT_FALSE(shelf.BestScore());
  EXPECT_FALSE(fs::exists(folder / ReplayShelf::BestFileName));
  EXPECT_EQ(FilesIn(folder.Path()), 1u);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST(ReplayShelf, WithoutAWritableFolderNothingIsWritten) {
  TempFolder folder;
  ReplayShelf shelf(folder.Path(), false);
  Kept frames(shelf);
  shelf.Keep(Scoring(8));
  frames.EndOfFrame();
  EXPECT_TRUE(shelf.Flush()) << "kept in memory, as it should be";
  EXPECT_EQ(shelf.BestScore(), 8);
  EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

TEST(DailyBests, EachDateKeepsItsOwnBest) {
  TempFolder folder;
  {
    DailyBests bests(folder.Path(), true);
    Kept frames(bests);
    EXPECT_TRUE(bests.Offer("2026-12-23", 10));
    frames.EndOfFrame();
    EXPECT_FALSE(bests.Offer("2026-12-23", 9));
    EXPECT_TRUE(bests.Offer("2026-12-24", 4));
    frames.EndOfFrame();
    EXPECT_EQ(bests.Best("2026-12-23"), 10);
  }
  DailyBests again(folder.Path(), true);
  EXPECT_EQ(again.Best("2026-12-23"), 10);
  EXPECT_EQ(again.Best("2026-12-24"), 4);
  EXPECT_FALSE(again.Best("2026-12-25"));
}

TEST(DailyBests, OnlyTheLatestDatesAreKept) {
  TempFolder folder;
  DailyBests bests(folder.Path(), true);
  Kept frames(bests);
  for (int day = 1; day <= 28; ++day) bests.Offer(fmt::format("2026-01-{:02}", day), day);
  for (int day = 1; day <= 28; ++day) bests.Offer(fmt::format("2026-02-{:02}", day), day);
  for (int day = 1; day <= 28; ++day) bests.Offer(fmt::format("2026-03-{:02}", day), day);
  frames.EndOfFrame();
  DailyBests again(folder.Path(), true);
  EXPECT_FALSE(again.Best("2026-01-01"));
  EXPECT_EQ(again.Best("2026-03-28"), 28);
}

using std::chrono::year_month_day;
using namespace std::chrono_literals;

DailyBests::Today On(year_month_day day) {
  return [day] { return day; };
}

std::string DayOf2026(int dayOfYear) {
  const auto day = year_month_day{std::chrono::sys_days{2026y / std::chrono::January / 1} + std::chrono::days(dayOfYear)};
  return FormatDate(day);
}

// What is kept is what was played most recently, not the latest dates.
TEST(DailyBests, TheDatesPlayedMostRecentlyAreKeptWhateverTheirValue) {
  TempFolder folder;
  {
    DailyBests bests(folder.Path(), true, On(2026y / std::chrono::December / 25));
    Kept frames(bests);
    for (int day = 0; day < 62; ++day) bests.Offer(DayOf2026(300 - 62 + day), 10);
    bests.Offer("2020-02-29", 7);            // an old shaft, played now
    bests.Offer(DayOf2026(300 - 61), 3);     // played again, not a new best
    frames.EndOfFrame();
    EXPECT_EQ(bests.Best("2020-02-29"), 7);
    EXPECT_FALSE(bests.Best(DayOf2026(300 - 62))) << "the date played longest ago goes";
  }
  DailyBests again(folder.Path(), true, On(2026y / std::chrono::December / 25));
  EXPECT_EQ(again.Best("2020-02-29"), 7);
  EXPECT_EQ(again.Best(DayOf2026(300 - 61)), 10);
  Kept frames(again);
  again.Offer("2021-01-01", 1);
  frames.EndOfFrame();
  // The order of play came back from the file: the next to go is the
  // least recently played, not the oldest date.
  EXPECT_TRUE(again.Best("2020-02-29"));
  EXPECT_FALSE(again.Best(DayOf2026(300 - 60)));
}

TEST(DailyBests, ADateAfterTomorrowIsNeitherKeptNorRead) {
  TempFolder folder;
  {
    DailyBests bests(folder.Path(), true, On(2026y / std::chrono::December / 25));
    Kept frames(bests);
    for (int day = 0; day < 62; ++day) bests.Offer(DayOf2026(200 + day), 5);
    EXPECT_FALSE(bests.Offer("2099-01-01", 1000));
    EXPECT_FALSE(bests.Offer("2026-12-27", 1000));
    EXPECT_TRUE(bests.Offer("2026-12-26", 4)) << "tomorrow is today somewhere";
    frames.EndOfFrame();
    EXPECT_FALSE(bests.Best("2099-01-01"));
    EXPECT_TRUE(bests.Best(DayOf2026(201))) << "the far future evicted nothing but the oldest play";
  }
  TempFolder other;
  TempFolder::WriteText(other / DailyBests::FileName, R"({"version": 1, "best": {"2026-12-20": 8, "2199-01-01": 99}})");
  DailyBests read(other.Path(), true, On(2026y / std::chrono::December / 25));
  EXPECT_EQ(read.Best("2026-12-20"), 8);
  EXPECT_FALSE(read.Best("2199-01-01"));
}

TEST(DailyBests, ADamagedFileCountsAsNoneAndIsKept) {
  const char* damaged[] = {"not json", R"({"best": {"yesterday": 3}})", R"({"best": {"2026-12-23": -4}})",
                           R"({"best": [1, 2]})", R"({"best": {"2026-12-23": 3, "2026-12-23": 9000}})"};
  for (const char* text : damaged) {
    TempFolder folder;
    TempFolder::WriteText(folder / DailyBests::FileName, text);
    DailyBests bests(folder.Path(), true);
    EXPECT_FALSE(bests.Best("2026-12-23")) << text;
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << text;
    EXPECT_FALSE(fs::exists(folder / DailyBests::FileName)) << text;
  }
}

}  // namespace
}  // namespace dropshaft
