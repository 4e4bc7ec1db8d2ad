#include "engine/input/InputTape.h"

namespace engine {

InputTape::InputTape(std::initializer_list<InputFrame> frames) {
  for (const InputFrame& f : frames) Append(f);
}

InputTape::InputTape(const std::vector<InputFrame>& frames) {
  for (const InputFrame& f : frames) Append(f);
}

void InputTape::Append(const InputFrame& frame, std::size_t count) {
  if (count == 0) return;
  frames_ += count;
  if (!stretches_.empty() && stretches_.back().frame == frame) {
    stretches_.back().count += count;
    return;
  }
  stretches_.push_back({frame, count});
}

void InputTape::Append(const InputTape& other) {
  if (&other == this) {
    const InputTape copy = other;
    Append(copy);
    return;
  }
  stretches_.reserve(stretches_.size() + other.stretches_.size());
  for (const Stretch& s : other.stretches_) Append(s.frame, s.count);
}

InputTape InputTape::WithoutFirstFrame() && {
  InputTape rest = std::move(*this);
  Clear();
  if (rest.stretches_.empty()) return rest;
  --rest.frames_;
  if (--rest.stretches_.front().count == 0) rest.stretches_.erase(rest.stretches_.begin());
  return rest;
}

void InputTape::Clear() {
  stretches_.clear();
  frames_ = 0;
}

std::vector<InputFrame> InputTape::Unrolled() const {
  std::vector<InputFrame> frames;
  frames.reserve(frames_);
  for (const Stretch& s : stretches_) frames.insert(frames.end(), s.count, s.frame);
  return frames;
}

}  // namespace engine
