#include "engine/input/TapeInput.h"

#include <utility>

namespace engine {

TapeInput::TapeInput(std::unique_ptr<InputBackend> live) : live_(std::move(live)) {}

void TapeInput::Poll(Engine& engine, InputState& state) {
  if (playing_) {
    if (handOver_) {
      // The live backend goes on from what it last gave the game (the keys
      // and fingers it holds), now in a state of its own.
      handOver_ = false;
      liveState_ = state;
    }
    liveState_.BeginFrame();
    // The sensor is opened and paced as the game asks, whoever reads it.
    liveState_.gyro.enabled = state.gyro.enabled;
    liveState_.gyro.updateInterval = state.gyro.updateInterval;
    live_->Poll(engine, liveState_);
    if (next_ < tape_.Frames()) {
      if (leftInStretch_ == 0) {
        if (!reader_) reader_.emplace(tape_);
        reader_->Next();
        leftInStretch_ = reader_->Count();
        // Assigned over the last one: the same number of touches needs no
        // new memory. The frames of a stretch are all this one.
        last_ = reader_->Frame();
      }
      ++next_;
      --leftInStretch_;
    } else {
      last_ = InputFrame{};
    }
    last_.ApplyTo(state);
    return;
  }
  if (resumeLive_) {
    // The live backend kept its own picture while the tape played (keys and
    // fingers it still holds); the game carries on from that one.
    resumeLive_ = false;
    liveState_.BeginFrame();
    InputFrame::Capture(liveState_).ApplyTo(state);
  }
  live_->Poll(engine, state);
  InputFrame frame = capture_(state);
  // While recording, last_ is the tape's last frame: a frame like it only
  // makes the last stretch longer, with no fields to build and compare.
  const bool repeat = recording_ && tape_.Frames() > 0 && frame == last_;
  last_ = std::move(frame);
  last_.ApplyTo(state);
  if (!recording_) return;
  if (repeat)
    tape_.RepeatLast();
  else
    tape_.Append(last_);
}

void TapeInput::StartRecording() {
  if (playing_) StopPlaying();
  recording_ = true;
  tape_.Clear();
  Rewind();
}

InputTape TapeInput::StopRecording() {
  if (!recording_) return {};
  recording_ = false;
  return std::exchange(tape_, {});
}

void TapeInput::Play(InputTape frames) {
  recording_ = false;
  playing_ = true;
  tape_ = std::move(frames);
  Rewind();
  handOver_ = true;
}

void TapeInput::StopPlaying() {
  if (!playing_) return;
  playing_ = false;
  resumeLive_ = true;
  tape_.Clear();
  Rewind();
}

void TapeInput::Rewind() {
  next_ = 0;
  reader_.reset();
  leftInStretch_ = 0;
}

}  // namespace engine
