// A run longer than a replay may hold (two hours; a few seconds here) plays
// on and keeps its score, but is kept as no replay, and says so in a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/NullPainter.h"
#include "game/identity/SceneIndex.h"
#include "game/run/Game.h"
#include "game/run/ProcessState.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

namespace fs = std::filesystem;

// Counts matching lines, not matches: a line that holds the text twice still adds one.
std::size_t Mentioning(const engine::LogCapture& log, const char* text) {
  std::size_t n = 0;
  for (const auto& line : log.Lines()) n += line.text.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// Plays one game from a fresh process state with a fixed seed, going straight to the game scene,
// so two calls differ only in their limit and folder.
void PlayFor(std::size_t limit, int frames, const fs::path& data) {
  ResetProcessState(3);
  GameOptions options;
  options.dataFolder = data;
  options.dataWritable = true;
  options.seed = 3;
  options.maxRecordedFrames = limit;
  options.recordFile = data / "export.json";
  // Declared before the game that is handed it, so it is destroyed after the game.
  engine::NullPainter painter(options.screenWidth, options.screenHeight);
  Game game(options, painter, std::make_unique<engine::ScriptedInput>());
  game.Boot();
  game.Engine().LoadScene(SceneIndex::Game);
  for (int i = 0; i < frames; ++i) game.Step();
  // The callers look for the replay files once this has returned.
  game.Finish();
}

TEST(OverlongRun, IsKeptAsNoReplayButARunWithinTheLimitIs) {
  test::TempFolder scratch;
  {
    engine::LogCapture log;
    // 300 steps against a limit of 120 frames: the recording overruns well before the end.
    PlayFor(120, 300, scratch / "long");
    EXPECT_EQ(Mentioning(log, "kept as no replay"), 1u);
    EXPECT_FALSE(fs::exists(scratch / "long" / "last-run.json"));
    EXPECT_FALSE(fs::exists(scratch / "long" / "best-run.json"));
    EXPECT_FALSE(fs::exists(scratch / "long" / "export.json"));
  }
  {
    engine::LogCapture log;
    // The same 300 steps now stay under the limit, 1000.
    PlayFor(1000, 300, scratch / "short");
    EXPECT_EQ(Mentioning(log, "kept as no replay"), 0u);
    EXPECT_TRUE(fs::exists(scratch / "short" / "last-run.json"));
    EXPECT_TRUE(fs::exists(scratch / "short" / "export.json"));
  }
  // PlayFor resets only at its start, so the second game's leftovers are cleared here for later
  // tests in this process.
  ResetProcessState();
}

}  // namespace
}  // namespace dropshaft
