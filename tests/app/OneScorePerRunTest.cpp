// A run stands for one score, and every holder of it agrees: over 200 seeded
// autopilot runs, the summary's `stored`, the protected best, the score the
// game services were told, the `run` line and the best run's replay are one
// number, and `--verify best-run.json` plays that number out again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using test::Outcome;
using test::RunProgram;
using test::TempFolder;

// The number after `key=` in the first line that starts with `prefix`.
std::optional<long> Field(const std::string& out, const std::string& prefix, const std::string& key) {
  for (const auto& line : test::Lines(out)) {
    if (line.rfind(prefix, 0) != 0) continue;
    const auto at = line.find(" " + key + "=");
    if (at == std::string::npos) return std::nullopt;
    return std::stol(line.substr(at + key.size() + 2));
  }
  return std::nullopt;
}

// The one score the local game service's leaderboard holds.
std::optional<long> Reported(const std::filesystem::path& services) {
  const auto doc = nlohmann::json::parse(TempFolder::ReadText(services), nullptr, false);
  if (!doc.is_object() || !doc.contains("leaderboards")) return std::nullopt;
  std::optional<long> best;
  for (const auto& [board, entries] : doc["leaderboards"].items())
    for (const auto& entry : entries) best = std::max(best.value_or(0), entry["score"].get<long>());
  return best;
}

// Twenty seeds a shard, so the shards run side by side.
class OneScorePerRun : public ::testing::TestWithParam<int> {};

TEST_P(OneScorePerRun, EveryHolderKeepsTheSameNumber) {
  for (int seed = GetParam() * 20 + 1; seed <= GetParam() * 20 + 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder scratch;
    const auto data = scratch / "data";
    const Outcome played = RunProgram(scratch, {"--headless", "--autoplay", "--seed", std::to_string(seed), "--data-dir",
                                                data.string(), "--record", (scratch / "run.json").string()});
    ASSERT_EQ(played.exitCode, 0);
    const auto stored = Field(played.out, "summary ", "stored");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Field(played.out, "summary ", "score"), stored);
    EXPECT_EQ(Field(played.out, "summary ", "best"), stored) << "the protected best";
    EXPECT_EQ(Field(played.out, "run ", "score"), stored) << "the run line";
    if (*stored > 0) {
      EXPECT_EQ(Reported(data / "services.json"), stored) << "the report to the game services";
    }

    const Outcome verified = RunProgram(scratch, {"--verify", (data / "best-run.json").string()});
    EXPECT_EQ(verified.exitCode, 0);
    EXPECT_EQ(Field(verified.out, "verify ", "claimed_score"), stored);
    EXPECT_EQ(Field(verified.out, "verify ", "replayed_score"), stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, OneScorePerRun, ::testing::Range(0, 10));

// A run cut short with its ball in play (the program closed, or a time limit)
// stores no score at its end. It must leave no best run, and no date's best,
// claiming more than the stored best: the next start would take that replay
// for a forged one and move it aside.
TEST(OneScorePerRunCut, ARunCutShortLeavesNoBestAboveTheStoredOne) {
  const std::vector<std::vector<std::string>> kinds = {{}, {"--date", "2026-06-01"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.empty() ? "own shaft" : "daily");
    TempFolder scratch;
    const auto data = scratch / "data";
    std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "7", "--seconds", "12",
                                     "--data-dir", data.string()};
    args.insert(args.end(), kind.begin(), kind.end());
    const Outcome cut = RunProgram(scratch, args);
    ASSERT_EQ(cut.exitCode, 0);
    const bool inPlay = std::any_of(cut.errLines.begin(), cut.errLines.end(),
                                    [](const std::string& line) { return line.find("end=cut") != std::string::npos; });
    ASSERT_TRUE(inPlay) << "the run must still be in play when it is cut";
    ASSERT_GT(Field(cut.out, "summary ", "score").value_or(0), 0) << "a cut run that scored shows the fault";
    const auto stored = Field(cut.out, "summary ", "stored");
    ASSERT_TRUE(stored);

    EXPECT_TRUE(std::filesystem::exists(data / "last-run.json")) << "the cut run is still the last run";
    if (std::filesystem::exists(data / "best-run.json")) {
      const auto best = nlohmann::json::parse(TempFolder::ReadText(data / "best-run.json"), nullptr, false);
      EXPECT_LE(best["score"].get<long>(), *stored);
    }
    if (std::filesystem::exists(data / "daily.json")) {
      const auto daily = nlohmann::json::parse(TempFolder::ReadText(data / "daily.json"), nullptr, false);
      for (const auto& [date, score] : daily["best"].items()) EXPECT_LE(score.get<long>(), *stored) << date;
    }

    const Outcome next = RunProgram(scratch, args);
    EXPECT_EQ(next.exitCode, 0);
    for (const auto& line : next.errLines) EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace dropshaft
