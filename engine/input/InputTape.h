#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/input/InputFrame.h"

namespace engine {

// Frames of input in the order they were read, kept as stretches of equal
// frames (a frame and how many times it came in a row), so that a tape grows
// with how often the input changes, not with how long it runs: a player
// holding still for a minute costs one stretch.
//
// Neighbouring stretches always differ and none is empty, so two tapes of
// the same frames are equal stretch for stretch.
class InputTape {
 public:
  struct Stretch {
    InputFrame frame;
    std::size_t count = 0;
    bool operator==(const Stretch&) const = default;
  };

  InputTape() = default;
  InputTape(std::initializer_list<InputFrame> frames);
  explicit InputTape(const std::vector<InputFrame>& frames);

  // `count` more frames equal to `frame` at the end.
  void Append(const InputFrame& frame, std::size_t count = 1);
  // Every frame of `other` at the end.
  void Append(const InputTape& other);
  void Clear();
  // The same frames but the first, without copying the stretches.
  InputTape WithoutFirstFrame() &&;

  std::size_t Frames() const { return frames_; }
  bool Empty() const { return frames_ == 0; }
  const std::vector<Stretch>& Stretches() const { return stretches_; }
  // Every frame one by one (tests, small tapes).
  std::vector<InputFrame> Unrolled() const;

  bool operator==(const InputTape&) const = default;

 private:
  std::vector<Stretch> stretches_;
  std::size_t frames_ = 0;
};

}  // namespace engine
