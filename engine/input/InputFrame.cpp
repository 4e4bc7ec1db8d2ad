#include "engine/input/InputFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/BitCast.h"

namespace engine {
namespace {

std::int32_t OnGrid(float value, int scale) {
  if (!std::isfinite(value)) return 0;
  // Far outside anything a screen (20000 px) or a sensor (200 g) gives, and
  // small enough that every whole number of steps up to it comes back from
  // its float to the same number.
  constexpr double limit = 1 << 21;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(static_cast<double>(value) * scale), -limit, limit));
}

// A division of two exact numbers, rounded once: the float nearest to the
// decimal value, the same float a literal of that value gives.
float OffGrid(std::int32_t units, int scale) {
  return static_cast<float>(static_cast<double>(units) / static_cast<double>(scale));
}

}  // namespace

// The frame of `state`, with `grid(i, value, scale)` giving the grid value
// of the i-th kept analogue value (the touches' are always rounded afresh).
template <typename Grid>
InputFrame CaptureWith(const InputState& state, Grid&& grid) {
  InputFrame frame;
  frame.keysDown = state.keysDown.Bits();
  frame.keysHeld = state.keysHeld.Bits();
  frame.axis = grid(0, std::clamp(state.horizontal, -1.0f, 1.0f), InputFrame::AxisScale);
  frame.pointerDown = state.pointerDown;
  frame.pointerUp = state.pointerUp;
  frame.pointerHeld = state.pointerHeld;
  frame.pointerX = grid(1, state.pointerPosition.x, InputFrame::PositionScale);
  frame.pointerY = grid(2, state.pointerPosition.y, InputFrame::PositionScale);
  const std::size_t touches = std::min(state.touches.size(), InputFrame::MaxTouches);
  for (std::size_t i = 0; i < touches; ++i) {
    const Touch& t = state.touches[i];
    frame.touches.push_back({t.fingerId, t.phase, OnGrid(t.position.x, InputFrame::PositionScale),
                             OnGrid(t.position.y, InputFrame::PositionScale)});
  }
  frame.gravityPresent = state.gyro.present;
  frame.gravityX = grid(3, state.gyro.gravity.x, InputFrame::GravityScale);
  frame.gravityY = grid(4, state.gyro.gravity.y, InputFrame::GravityScale);
  frame.gravityZ = grid(5, state.gyro.gravity.z, InputFrame::GravityScale);
  return frame;
}

InputFrame InputFrame::Capture(const InputState& state) {
  return CaptureWith(state, [](std::size_t, float value, int scale) { return OnGrid(value, scale); });
}

InputFrame InputFrame::Capturer::operator()(const InputState& state) {
  return CaptureWith(state, [this](std::size_t i, float value, int scale) { return OnGrid(kept_[i], value, scale); });
}

std::int32_t InputFrame::Capturer::OnGrid(Kept& kept, float value, int scale) {
  // The same bits are the same float: the same grid value.
  const auto bits = BitCast<std::uint32_t>(value);
  if (!kept.known || kept.bits != bits) kept = {bits, engine::OnGrid(value, scale), true};
  return kept.units;
}

void InputFrame::ApplyTo(InputState& state) const {
  state.keysDown = KeySet::FromBits(keysDown);
  state.keysHeld = KeySet::FromBits(keysHeld);
  state.horizontal = OffGrid(axis, AxisScale);
  state.pointerDown = pointerDown;
  state.pointerUp = pointerUp;
  state.pointerHeld = pointerHeld;
  state.pointerPosition = {OffGrid(pointerX, PositionScale), OffGrid(pointerY, PositionScale)};
  state.touches.clear();
  for (const TouchPoint& t : touches)
    state.touches.push_back({t.fingerId, {OffGrid(t.x, PositionScale), OffGrid(t.y, PositionScale)}, t.phase});
  state.gyro.present = gravityPresent;
  state.gyro.gravity = {OffGrid(gravityX, GravityScale), OffGrid(gravityY, GravityScale), OffGrid(gravityZ, GravityScale)};
}

}  // namespace engine
