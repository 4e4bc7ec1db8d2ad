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
  script->Touch({539.904f, 200.9f});
  script->SetGyroscope(true, {0.30002f, -0.99f, 0.15f});
  engine.RunFrame();
  // Decimal steps: what reaches the game is the float of the decimal value.
  EXPECT_EQ(state.horizontal, 0.3f);
  EXPECT_EQ(state.pointerPosition.x, 539.9f);
  EXPECT_EQ(state.pointerPosition.y, 200.9f);
  EXPECT_EQ(state.touches.at(0).position.x, 539.9f);
  EXPECT_EQ(state.gyro.gravity.x, 0.3f);
  EXPECT_EQ(state.gyro.gravity.y, -0.99f);
  EXPECT_EQ(state.gyro.gravity.z, 0.15f);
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
  const InputTape recorded = tape->StopRecording();
  EXPECT_EQ(recorded.Unrolled(), seen);

  tape->Play(recorded);
  script->SetAxis(1.0f);  // the live input no longer reaches the game
  for (const InputFrame& frame : seen) {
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

// A recording grows with the changes of the input, not with its frames.
TEST_F(Tape, ARecordingKeepsAStretchOfEqualFramesOnce) {
  tape->StartRecording();
  script->HoldKey(Key::Right, true);
  for (int i = 0; i < 600; ++i) engine.RunFrame();
  script->SetAxis(0.5f);
  for (int i = 0; i < 600; ++i) engine.RunFrame();
  const InputTape recorded = tape->StopRecording();
  EXPECT_EQ(recorded.Frames(), 1200u);
  EXPECT_LE(recorded.Stretches().size(), 4u);

  tape->Play(recorded);
  script->SetAxis(-1.0f);
  const std::vector<InputFrame> frames = recorded.Unrolled();
  for (const InputFrame& frame : frames) {
    engine.RunFrame();
    ASSERT_EQ(InputFrame::Capture(state), frame);
  }
  EXPECT_TRUE(tape->PlaybackEnded());
}

// A frame like the last is counted onto the last stretch: the last frame
// must be the tape's own, also when a new recording starts with the input
// the last one ended with, or after a tape has played.
TEST_F(Tape, EachRecordingHoldsItsOwnFramesWhateverCameBefore) {
  script->HoldKey(Key::Right, true);
  engine.RunFrame();  // not recorded: the frame before the first recording
  std::vector<std::vector<InputFrame>> seen(3);
  std::vector<InputTape> recorded;
  for (std::size_t take = 0; take < seen.size(); ++take) {
    tape->StartRecording();
    for (int i = 0; i < 4; ++i) {
      if (i == 2) script->SetAxis(take == 1 ? 0.5f : -0.25f);
      engine.RunFrame();
      seen[take].push_back(InputFrame::Capture(state));
    }
    recorded.push_back(tape->StopRecording());
    if (take == 1) {
      // A tape played between two recordings leaves its last frame behind.
      tape->Play({InputFrame{}});
      engine.RunFrame();
      tape->StopPlaying();
    }
  }
  for (std::size_t take = 0; take < seen.size(); ++take) {
    SCOPED_TRACE(take);
    EXPECT_EQ(recorded[take].Frames(), 4u);
    EXPECT_EQ(recorded[take].Unrolled(), seen[take]);
    EXPECT_EQ(recorded[take], InputTape(seen[take])) << "the same bytes as frames appended one by one";
  }
}

TEST(InputTapeStretches, EqualFramesJoinWhereverTheyMeet) {
  InputFrame left;
  left.axis = -InputFrame::AxisScale;
  InputFrame touched;
  touched.touches.push_back({1, TouchPhase::Moved, 8, 12});
  InputTape tape{left, left, touched};
  InputTape more;
  more.Append(touched, 3);
  more.Append(left, 0);  // nothing
  more.Append(left);
  tape.Append(more);
  EXPECT_EQ(tape.Frames(), 7u);
  EXPECT_EQ(tape.Stretches(), (std::vector<InputTape::Stretch>{{left, 2}, {touched, 4}, {left, 1}}));
  // The same frames give the same tape however they were put together.
  EXPECT_EQ(tape, InputTape(tape.Unrolled()));
  tape.Append(tape);
  EXPECT_EQ(tape.Frames(), 14u);
  EXPECT_EQ(tape.Stretches().size(), 5u);
}

// Every whole number of steps within the grid's range comes back from the
// float the game reads to the same number, so a frame read again is the
// frame that was kept.
TEST(InputFrame, AFrameReadBackIsTheSameFrame) {
  for (const std::int32_t units : {0, 1, -1, 53990, 768000, 999999, (1 << 21) - 1, -(1 << 21)}) {
    InputFrame frame;
    frame.pointerX = units;
    frame.gravityX = units;
    frame.touches.push_back({1, TouchPhase::Moved, units, -units});
    InputState state;
    frame.ApplyTo(state);
    EXPECT_EQ(InputFrame::Capture(state), frame) << units;
  }
}

// A recording's capturer keeps each value's grid value while its float holds
// still: every capture must still be the plain capture of its state.
TEST(InputFrame, TheCapturerGivesThePlainCaptureWhateverChanges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    float axis;
    Vector2 pointer;
    Vector3 gravity;
  };
  const Step steps[] = {
      {0.0f, {0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},   {0.0f, {0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
      {0.3f, {539.9f, 12.5f}, {0.3f, -0.9f, 0.1f}}, {0.3f, {539.9f, 12.5f}, {0.3f, -0.9f, 0.1f}},
      {-0.0f, {540.0f, 12.5f}, {0.3f, -0.9f, 0.2f}}, {0.0f, {nan, 1e30f}, {nan, -0.9f, 0.2f}},
      {2.0f, {nan, 1e30f}, {0.0f, 0.0f, 0.0f}},    {0.3f, {539.9f, -3.0f}, {0.3f, -0.9f, 0.1f}},
  };
  InputFrame::Capturer capture;
  InputState state;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    state.horizontal = steps[i].axis;
    state.pointerPosition = steps[i].pointer;
    state.gyro.gravity = steps[i].gravity;
    EXPECT_EQ(capture(state), InputFrame::Capture(state)) << "step " << i;
  }
}

TEST(InputFrame, ValuesOffTheScaleStayOnIt) {
  InputState state;
  state.horizontal = 7.0f;
  state.pointerPosition = {std::numeric_limits<float>::quiet_NaN(), 1e30f};
  const InputFrame frame = InputFrame::Capture(state);
  EXPECT_EQ(frame.axis, InputFrame::AxisScale);
  EXPECT_EQ(frame.pointerX, 0);
  EXPECT_EQ(frame.pointerY, 1 << 21);
}

}  // namespace
}  // namespace engine
