#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "engine/input/InputBackend.h"
#include "engine/input/InputFrame.h"
#include "engine/input/InputTape.h"
#include "engine/input/InputState.h"

namespace engine {

// An input backend around the live one (SDL, or a script) that puts every
// frame's input on the InputFrame grid, so that what the game reads can be
// kept and given back later exactly as it was.
//
//  - Live (the default): the live backend fills the state, which is then
//    rounded to the grid in place, so the game reads exactly what a tape
//    keeps. While a tape is recording, every frame is appended to it.
//  - Playing: the live backend is still polled, into a state of its own
//    (window events go on working and a live key press can still be seen,
//    LiveKeyDown), while the game's state gets the tape's next frame. Past
//    the end of the tape the game reads an idle frame (nothing held).
//
// Main thread only, like every backend.
class TapeInput final : public InputBackend {
 public:
  explicit TapeInput(std::unique_ptr<InputBackend> live);

  void Poll(Engine& engine, InputState& state) override;

  InputBackend& Live() { return *live_; }

  // ---- recording ----
  // Starts a new tape with the next poll; a tape being recorded is dropped.
  void StartRecording();
  bool Recording() const { return recording_; }
  // Ends the recording and hands over its frames.
  InputTape StopRecording();
  // The frame the game read last (idle before the first poll).
  const InputFrame& LastFrame() const { return last_; }

  // ---- playing ----
  // From the next poll on, the game reads these frames instead of the live
  // input; a recording in progress is dropped.
  void Play(InputTape frames);
  bool Playing() const { return playing_; }
  // Frames of the tape the game has read so far.
  std::size_t FramesPlayed() const { return next_; }
  bool PlaybackEnded() const { return playing_ && next_ >= tape_.Frames(); }
  // Back to the live input from the next poll.
  void StopPlaying();
  // While playing: the key went down in the live input this frame.
  bool LiveKeyDown(Key key) const { return liveState_.GetKeyDown(key); }

 private:
  void Rewind();

  std::unique_ptr<InputBackend> live_;
  InputFrame last_;
  InputFrame::Capturer capture_;
  bool recording_ = false;
  bool playing_ = false;
  bool handOver_ = false;        // the first poll of a tape takes the live picture along
  bool resumeLive_ = false;      // the first live poll after a tape takes over the live picture
  InputTape tape_;                // being recorded, or being played
  std::size_t next_ = 0;          // frames played
  std::optional<InputTape::Reader> reader_;  // at the stretch being played
  std::size_t leftInStretch_ = 0;  // frames of that stretch still to play
  InputState liveState_;          // what the live backend writes while a tape plays
};

}  // namespace engine
