// A run session driven step by step, as a main loop that is not ours (a
// browser's per-frame callback) drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/SdlPlatform.h"
#include "app/Session.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "game/run/ProcessState.h"
#include "game/scenes/GameSounds.h"
#include "support/TempFolder.h"

namespace {

using dropshaft::RunOptions;
using dropshaft::Session;
using dropshaft::test::TempFolder;

// The game keeps a few process-wide registers (its singletons, the loaded
// settings); each session here starts as a fresh process would.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { Forget(); }
  ~SessionTest() override { Forget(); }
  static void Forget() {
    dropshaft::ResetProcessState();
  }
};

RunOptions Headless(const TempFolder& data, int frames) {
  RunOptions options;
  options.headless = true;
  options.frames = frames;
  options.dataDir = data.Path().string();
  options.logLevel = engine::LogLevel::Off;
  return options;
}

TEST_F(SessionTest, StepsUntilTheFramesAreUsedUpThenStaysStopped) {
  TempFolder data;
  Session session(Headless(data, 3));
  ASSERT_TRUE(session.Start());
  int steps = 0;
  while (session.Step()) ++steps;
  EXPECT_EQ(steps, 2);  // the third frame is the last: Step says so as it ends it
  EXPECT_EQ(session.FramesRun(), 3);
  EXPECT_FALSE(session.Step());
  EXPECT_EQ(session.FramesRun(), 3);
  EXPECT_EQ(session.Finish(), 0);
  EXPECT_EQ(session.Finish(), 0);
}

TEST_F(SessionTest, FinishAfterTheLastStepLeavesThePreferencesOnDisk) {
  TempFolder data;
  {
    Session session(Headless(data, 2));
    ASSERT_TRUE(session.Start());
    while (session.Step()) {
    }
    EXPECT_EQ(session.Finish(), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(data / "prefs.json"));
}

TEST_F(SessionTest, AScreenshotThatCannotBeSavedIsTheExitCode) {
  TempFolder data;
  RunOptions options = Headless(data, 1);
  options.screenshot = (data / "no-such-folder" / "shot.png").string();
  Session session(options, std::make_unique<dropshaft::SdlPlatform>());
  ASSERT_TRUE(session.Start());
  EXPECT_FALSE(session.Step());
  EXPECT_EQ(session.Finish(), 1);
}

TEST_F(SessionTest, NoFramesAskedForMeansNoStep) {
  TempFolder data;
  Session session(Headless(data, 0));
  ASSERT_TRUE(session.Start());
  EXPECT_FALSE(session.Step());
  EXPECT_EQ(session.FramesRun(), 0);
  EXPECT_EQ(session.Finish(), 0);
}

TEST_F(SessionTest, AHeadlessRunTimesItsSoundsButNeverSynthesisesThem) {
  // Twenty seconds of autopilot play: the music starts, the ball spawns and lands.
  TempFolder data;
  RunOptions options = Headless(data, 1200);
  options.autoplay = true;
  options.seed = 3;
  Session session(options);
  ASSERT_TRUE(session.Start());
  int mostVoices = 0;
  while (session.Step())
    mostVoices = std::max(mostVoices, engine::Engine::Current().Audio().Device().ActiveVoices());
  EXPECT_GE(mostVoices, 2) << "the silent device kept time for the music and effects";
  for (const auto& effect : dropshaft::GameSounds::Effects())
    EXPECT_FALSE(effect.clip->IsRendered()) << effect.clip->Name();
  for (const auto& clip : dropshaft::GameSounds::Music()) EXPECT_FALSE(clip->IsRendered()) << clip->Name();
  EXPECT_EQ(session.Finish(), 0);
}

}  // namespace
