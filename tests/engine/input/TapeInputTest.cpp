#include "engine/input/TapeInput.h"

#include <gtest/gtest.h>

#include "engine/assembly/EngineAssembly.h"
#include "engine/core/Engine.h"
#include "engine/input/InputDevices.h"
#include "engine/input/ScriptedInput.h"

namespace engine {
namespace {

// A tape around a script, in an engine of its own.
class Tape : public ::testing::Test {
 protected:
  Tape() {
    auto scripted = std::make_unique<ScriptedInput>();
    script = scripted.get();
    auto taped = std::make_unique<TapeInput>(std::move(scripted));
    tape = taped.get();
    engine.Devices().SetBackend(std::move(taped));
  }

  std::unique_ptr<Engine> assembled = AssembleEngine(EngineConfig{.fixedFrameTime = 1.0f / 60.0f});
  Engine& engine = *assembled;
  ScriptedInput* script = nullptr;
  TapeInput* tape = nullptr;
  InputState& state = engine.Input();
};

TEST_F(Tape, TheGameReadsItsInputOnTheGrid) {
  script->SetAxis(0.30001f);
  script->Touch({100.3f, 200.9f});
  script->SetGyroscope(true, {0.1f, -0.99f, 0.02f});
  engine.RunFrame();
  EXPECT_EQ(state.horizontal, 77.0f / 256.0f);
  EXPECT_EQ(state.pointerPosition.x, 100.25f);
  EXPECT_EQ(state.pointerPosition.y, 201.0f);
  EXPECT_EQ(state.touches.at(0).position.x, 100.25f);
  EXPECT_EQ(state.gyro.gravity.x, 102.0f / 1024.0f);
  EXPECT_EQ(InputFrame::Capture(state), tape->LastFrame());
}

TEST_F(Tape, APlayedTapeGivesBackEveryRecordedFrameExactly) {
  std::vector<InputFrame> seen;
  tape->StartRecording();
  script->PressKey(Key::Escape);
  script->HoldKey(Key::Left, true);
  script->SetAxis(-0.6f);
  engine.RunFrame();
  seen.push_back(InputFrame::Capture(state));
  script->Tap({50.0f, 60.0f});
  script->HoldKey(Key::Left, false);
  for (int i = 0; i < 3; ++i) {
    engine.RunFrame();
    seen.push_back(InputFrame::Capture(state));
  }
  const auto recorded = tape->StopRecording();
  EXPECT_EQ(recorded, seen);

  tape->Play(recorded);
  script->SetAxis(1.0f);  // the live input no longer reaches the game
  for (const InputFrame& frame : recorded) {
    engine.RunFrame();
    EXPECT_EQ(InputFrame::Capture(state), frame);
  }
  EXPECT_TRUE(tape->PlaybackEnded());
  // Past the end: nothing is held.
  engine.RunFrame();
  EXPECT_EQ(InputFrame::Capture(state), InputFrame{});
}

TEST_F(Tape, WhileATapePlaysTheLiveInputIsStillSeenAndTakesOverAfter) {
  script->HoldKey(Key::Right, true);
  engine.RunFrame();
  tape->Play({InputFrame{}, InputFrame{}});
  script->PressKey(Key::Escape);
  engine.RunFrame();
  EXPECT_TRUE(tape->LiveKeyDown(Key::Escape));
  EXPECT_FALSE(state.GetKeyDown(Key::Escape));
  EXPECT_FALSE(state.GetKey(Key::Right));
  tape->StopPlaying();
  engine.RunFrame();
  // The key the player kept holding is held again in the game.
  EXPECT_TRUE(state.GetKey(Key::Right));
}

TEST(InputFrame, ValuesOffTheScaleStayOnIt) {
  InputState state;
  state.horizontal = 7.0f;
  state.pointerPosition = {std::numeric_limits<float>::quiet_NaN(), 1e30f};
  const InputFrame frame = InputFrame::Capture(state);
  EXPECT_EQ(frame.axis, 256);
  EXPECT_EQ(frame.pointerX, 0);
  EXPECT_EQ(frame.pointerY, 1 << 28);
}

}  // namespace
}  // namespace engine
