#include "engine/input/InputFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

InputFrame InputFrame::Capture(const InputState& state) {
  InputFrame frame;
  frame.keysDown = state.keysDown.Bits();
  frame.keysHeld = state.keysHeld.Bits();
  frame.axis = OnGrid(std::clamp(state.horizontal, -1.0f, 1.0f), AxisScale);
  frame.pointerDown = state.pointerDown;
  frame.pointerUp = state.pointerUp;
  frame.pointerHeld = state.pointerHeld;
  frame.pointerX = OnGrid(state.pointerPosition.x, PositionScale);
  frame.pointerY = OnGrid(state.pointerPosition.y, PositionScale);
  const std::size_t touches = std::min(state.touches.size(), MaxTouches);
  for (std::size_t i = 0; i < touches; ++i) {
    const Touch& t = state.touches[i];
    frame.touches.push_back({t.fingerId, t.phase, OnGrid(t.position.x, PositionScale), OnGrid(t.position.y, PositionScale)});
  }
  frame.gravityPresent = state.gyro.present;
  frame.gravityX = OnGrid(state.gyro.gravity.x, GravityScale);
  frame.gravityY = OnGrid(state.gyro.gravity.y, GravityScale);
  frame.gravityZ = OnGrid(state.gyro.gravity.z, GravityScale);
  return frame;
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
