// Replays as a player or a script uses them: recorded by the program,
// played back, verified, kept in the data folder; and the daily shaft.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "game/replay/Replay.h"
#include "game/replay/RunSeeds.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using test::Outcome;
using test::RunProgram;
using test::TempFolder;
namespace fs = std::filesystem;

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : test::Lines(text))
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

Replay Load(const fs::path& file) {
  std::string error;
  auto replay = Replay::ReadFile(file, error);
  EXPECT_TRUE(replay) << error;
  return replay.value_or(Replay{});
}

void Save(const Replay& replay, const fs::path& file) { TempFolder::WriteText(file, replay.ToJson()); }

// Two seeded autopilot runs (continues and a pause in each), the second
// recorded. Shared by the tests below: it is the slow part.
class RecordedRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempFolder();
    recorded_ = new Outcome(RunProgram(*scratch_, {"--headless", "--autoplay", "--runs", "2", "--seed", "5",
                                                   "--data-dir", (*scratch_ / "data").string(), "--record",
                                                   (*scratch_ / "run.json").string()}));
  }
  static void TearDownTestSuite() {
    delete recorded_;
    delete scratch_;
  }
  static fs::path File() { return *scratch_ / "run.json"; }
  static fs::path Data() { return *scratch_ / "data"; }
  static std::string RecordedLine() {
    const auto lines = LinesStarting(recorded_->out, "run ");
    return lines.empty() ? "" : lines.back();
  }
  Outcome Verify(const fs::path& file) { return RunProgram(local_, {"--verify", file.string()}); }

  static TempFolder* scratch_;
  static Outcome* recorded_;
  TempFolder local_;
};
TempFolder* RecordedRun::scratch_ = nullptr;
Outcome* RecordedRun::recorded_ = nullptr;

TEST_F(RecordedRun, ReplayingGivesTheRecordedRunExactly) {
  ASSERT_EQ(recorded_->exitCode, 0);
  const Replay replay = Load(File());
  // The run is the second of the process, with what the test is about in it.
  EXPECT_GT(replay.result.continues, 0);
  EXPECT_GT(replay.result.pauses, 0);
  EXPECT_EQ(replay.result.end, RunEnd::Menu);
  EXPECT_EQ(replay.score, replay.result.score);
  ASSERT_FALSE(RecordedLine().empty());

  const Outcome replayed = RunProgram(local_, {"--headless", "--replay", File().string()});
  EXPECT_EQ(replayed.exitCode, 0);
  EXPECT_EQ(LinesStarting(replayed.out, "run "), std::vector<std::string>{RecordedLine()});

  const Outcome verified = Verify(File());
  EXPECT_EQ(verified.exitCode, 0);
  EXPECT_EQ(LinesStarting(verified.out, "verify "),
            std::vector<std::string>{"verify claimed_score=" + std::to_string(replay.score) +
                                     " replayed_score=" + std::to_string(replay.score) + " verified"});
}

TEST_F(RecordedRun, AnEditedScoreOrInputFailsToVerify) {
  const Replay original = Load(File());
  ASSERT_GT(original.frames.Frames(), 1000u);

  Replay claimsMore = original;
  claimsMore.score += 5;
  Save(claimsMore, local_ / "score.json");
  const Outcome score = Verify(local_ / "score.json");
  EXPECT_EQ(score.exitCode, 1);
  EXPECT_EQ(LinesStarting(score.out, "verify "),
            std::vector<std::string>{"verify claimed_score=" + std::to_string(claimsMore.score) +
                                     " replayed_score=" + std::to_string(original.score) + " mismatch"});

  // Steering the other way for a second, half way through the run.
  Replay steered = original;
  auto frames = original.frames.Unrolled();
  for (std::size_t i = frames.size() / 2; i < frames.size() / 2 + 60; ++i)
    frames[i].axis = frames[i].axis > 0 ? -engine::InputFrame::AxisScale : engine::InputFrame::AxisScale;
  steered.frames = engine::InputTape(frames);
  Save(steered, local_ / "input.json");
  EXPECT_EQ(Verify(local_ / "input.json").exitCode, 1);
}

TEST_F(RecordedRun, AReplayOfAnotherVersionSaysSoInOneLine) {
  Replay other = Load(File());
  other.gameVersion = "0.0.1-elsewhere";
  Save(other, local_ / "other.json");
  const Outcome o = Verify(local_ / "other.json");
  EXPECT_EQ(o.exitCode, 1);
  ASSERT_EQ(o.errLines.size(), 1u);
  EXPECT_NE(o.errLines[0].find("recorded by dropshaft 0.0.1-elsewhere"), std::string::npos) << o.errLines[0];
}

TEST_F(RecordedRun, TheBestAndLastRunsAreKeptAndReplayAfterARestart) {
  ASSERT_TRUE(fs::exists(Data() / "last-run.json"));
  ASSERT_TRUE(fs::exists(Data() / "best-run.json"));
  // The last run is the one recorded; the best is whichever scored more.
  EXPECT_EQ(Load(Data() / "last-run.json").result, Load(File()).result);
  EXPECT_EQ(Verify(Data() / "best-run.json").exitCode, 0);
}

// The stored best is played out at the start. A file edited within the
// protected best (a claim lowered, a lower run's claim raised, its input
// steered) is moved aside with one line and the next run is the best; an
// untouched one stays and is said nothing of.
TEST_F(RecordedRun, AStoredBestThatDoesNotPlayOutAsItClaimsIsMovedAside) {
  const auto run = [&](const char* seed, const fs::path& data, const fs::path& record = {}) {
    std::vector<std::string> args{"--headless", "--autoplay", "--seed", seed, "--data-dir", data.string()};
    if (!record.empty()) args.insert(args.end(), {"--record", record.string()});
    return RunProgram(local_, args);
  };
  // The player's folder: one run of seed 4, its best. Seed 6 scores less:
  // only a lying best lets it in.
  ASSERT_EQ(run("4", local_ / "base").exitCode, 0);
  ASSERT_EQ(run("6", local_ / "low", local_ / "low.json").exitCode, 0);
  const Replay best = Load(local_ / "base" / "best-run.json");
  const Replay low = Load(local_ / "low.json");
  ASSERT_LT(low.score, best.score);
  ASSERT_GT(best.score, 1);

  Replay lowered = best;
  lowered.score -= 1;
  lowered.result.score -= 1;
  Replay raised = low;  // still within the protected best, which is best.score
  raised.score = best.score;
  raised.result.score = best.score;
  Replay steered = best;
  auto frames = best.frames.Unrolled();
  for (std::size_t i = frames.size() / 2; i < frames.size() / 2 + 60; ++i)
    frames[i].axis = frames[i].axis > 0 ? -engine::InputFrame::AxisScale : engine::InputFrame::AxisScale;
  steered.frames = engine::InputTape(frames);

  const std::vector<std::pair<std::string, std::optional<Replay>>> cases{
      {"untouched", std::nullopt}, {"claim lowered", lowered}, {"claim raised", raised}, {"input steered", steered}};
  for (const auto& [name, edited] : cases) {
    SCOPED_TRACE(name);
    const fs::path data = local_ / name;
    fs::copy(local_ / "base", data, fs::copy_options::recursive);
    if (edited) Save(*edited, data / "best-run.json");
    const Outcome o = run("6", data);
    ASSERT_EQ(o.exitCode, 0);
    std::vector<std::string> said;
    for (const auto& line : o.errLines)
      if (line.find("best run") != std::string::npos) said.push_back(line);
    std::size_t aside = 0;
    for (const auto& e : fs::directory_iterator(data))
      if (e.path().filename().string().rfind("best-run.json.corrupt-", 0) == 0) ++aside;
    const Replay now = Load(data / "best-run.json");
    EXPECT_EQ(Verify(data / "best-run.json").exitCode, 0);
    if (!edited) {
      EXPECT_TRUE(said.empty()) << said.front();
      EXPECT_EQ(aside, 0u);
      EXPECT_EQ(now.result, best.result);
      continue;
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("does not play out as the file claims"), std::string::npos) << said[0];
    // The line names the file moved aside: its folder (a random name) and
    // its time stamp hold digits of their own, and a score would be a
    // number standing alone.
    std::string shown = said[0];
    for (auto at = shown.find(data.string()); at != std::string::npos; at = shown.find(data.string()))
      shown.erase(at, data.string().size());
    const std::regex score("(^|[^0-9])" + std::to_string(best.score) + "([^0-9]|$)");
    EXPECT_FALSE(std::regex_search(shown, score)) << "the log never shows a score: " << said[0];
    EXPECT_EQ(aside, 1u) << "moved aside, never deleted";
    EXPECT_NE(now.result, best.result) << "the new run is the best";
    EXPECT_EQ(now.result, Load(data / "last-run.json").result);
  }
}

// A replay that lies about what it is, or tries to write on the terminal
// through a name, is refused in one printable line and plays nothing.
TEST_F(RecordedRun, AForgedFileIsRefusedInOnePrintableLine) {
  const Replay original = Load(File());
  auto forgedName = nlohmann::json::parse(original.ToJson());
  forgedName["input"]["channels"]["axis\nverify claimed_score=1 replayed_score=1 verified\u001b[2J"] = "A";
  auto relabelled = nlohmann::json::parse(original.ToJson());
  relabelled["daily"] = "2025-06-01";
  for (const auto& [name, doc] : {std::pair{"a channel name with a line break", forgedName},
                                  std::pair{"a daily label on the seed of no date", relabelled}}) {
    SCOPED_TRACE(name);
    TempFolder::WriteText(local_ / "forged.json", doc.dump());
    const Outcome o = Verify(local_ / "forged.json");
    EXPECT_EQ(o.exitCode, 2);
    ASSERT_EQ(o.errLines.size(), 1u);
    EXPECT_EQ(o.errLines[0].find('\x1b'), std::string::npos) << o.errLines[0];
    EXPECT_TRUE(LinesStarting(o.out, "verify ").empty());
  }
}

TEST(ReplayProgram, AFileThatIsNoReplayIsOneLineAndExitTwo) {
  TempFolder scratch;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "this is not a replay"},
      {"truncated", R"({"format": "dropshaft-replay", "formatVersion": 2, "version": ")"},
      {"deeply nested", deep},
      {"wrong type", R"({"format": "dropshaft-replay", "formatVersion": 2, "version": 7})"},
      {"the first format", R"({"format": "dropshaft-replay", "formatVersion": 1, "version": "0.1.0"})"},
      {"huge", std::string(Replay::MaxFileBytes + 10, ' ')},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    TempFolder::WriteText(scratch / "bad.json", text);
    for (const char* option : {"--verify", "--replay"}) {
      const Outcome o = RunProgram(scratch, {"--headless", option, (scratch / "bad.json").string()});
      EXPECT_EQ(o.exitCode, 2) << option;
      EXPECT_EQ(o.errLines.size(), 1u) << option;
    }
  }
  const Outcome missing = RunProgram(scratch, {"--verify", (scratch / "none.json").string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.errLines.size(), 1u);
}

TEST(ReplayProgram, ADailyRunPlaysTheDatesShaftAndKeepsItsBestApart) {
  TempFolder scratch;
  const auto data = scratch / "data";
  std::vector<Replay> replays;
  for (const char* seed : {"3", "11"}) {
    const Outcome o = RunProgram(scratch, {"--headless", "--autoplay", "--seed", seed, "--date", "2026-12-23",
                                           "--data-dir", data.string(), "--record", (scratch / "daily.json").string()});
    ASSERT_EQ(o.exitCode, 0);
    // The protected best is the player's own shaft's: a daily run leaves it.
    EXPECT_NE(o.out.find(" best=0 "), std::string::npos) << o.out;
    replays.push_back(Load(scratch / "daily.json"));
  }
  // Whatever else differs, the date alone picks the shaft.
  for (const Replay& r : replays) {
    EXPECT_EQ(r.daily, std::optional<std::string>("2026-12-23"));
    EXPECT_EQ(r.seed, RunSeeds::Daily(*ParseDate("2026-12-23")));
  }
  const auto bests = nlohmann::json::parse(TempFolder::ReadText(data / "daily.json"));
  EXPECT_EQ(bests["best"]["2026-12-23"].get<int>(), std::max(replays[0].score, replays[1].score));
  EXPECT_FALSE(fs::exists(data / "best-run.json"));
  // The leaderboard heard only the protected best (sent at sign-in), never
  // a daily score.
  const auto services = nlohmann::json::parse(TempFolder::ReadText(data / "services.json"));
  const auto boards = services.value("leaderboards", nlohmann::json::object());
  for (const auto& [board, scores] : boards.items())
    for (const auto& entry : scores) EXPECT_EQ(entry.value("score", -1), 0) << board;
  EXPECT_EQ(RunProgram(scratch, {"--verify", (scratch / "daily.json").string()}).exitCode, 0);
}

}  // namespace
}  // namespace dropshaft
