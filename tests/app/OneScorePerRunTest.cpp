// A run stands for one score, and every holder of it agrees: over 200 seeded
// autopilot runs, the summary's `stored`, the protected best, the score the
// game services were told, the `run` line and the best run's replay are one
// number, and `--verify best-run.json` plays that number out again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace dropshaft
