#include "engine/input/InputFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

std::int32_t OnGrid(float value, float step) {
  if (!std::isfinite(value)) return 0;
  // Far outside anything a screen or a sensor gives; keeps the cast defined.
  constexpr double limit = 1 << 28;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(static_cast<double>(value) / step), -limit, limit));
}

// Steps are powers of two, so a whole number of them is a float exactly.
float OffGrid(std::int32_t units, float step) { return static_cast<float>(units) * step; }

}  // namespace

InputFrame InputFrame::Capture(const InputState& state) {
  InputFrame frame;
  for (int k = 0; k < KeyCount; ++k) {
    const std::uint32_t bit = 1u << k;
    if (state.keysDown.contains(static_cast<Key>(k))) frame.keysDown |= bit;
    if (state.keysHeld.contains(static_cast<Key>(k))) frame.keysHeld |= bit;
  }
  frame.axis = OnGrid(std::clamp(state.horizontal, -1.0f, 1.0f), AxisStep);
  frame.pointerDown = state.pointerDown;
  frame.pointerUp = state.pointerUp;
  frame.pointerHeld = state.pointerHeld;
  frame.pointerX = OnGrid(state.pointerPosition.x, PositionStep);
  frame.pointerY = OnGrid(state.pointerPosition.y, PositionStep);
  const std::size_t touches = std::min(state.touches.size(), MaxTouches);
  for (std::size_t i = 0; i < touches; ++i) {
    const Touch& t = state.touches[i];
    frame.touches.push_back({t.fingerId, t.phase, OnGrid(t.position.x, PositionStep), OnGrid(t.position.y, PositionStep)});
  }
  frame.gravityPresent = state.gyro.present;
  frame.gravityX = OnGrid(state.gyro.gravity.x, GravityStep);
  frame.gravityY = OnGrid(state.gyro.gravity.y, GravityStep);
  frame.gravityZ = OnGrid(state.gyro.gravity.z, GravityStep);
  return frame;
}

void InputFrame::ApplyTo(InputState& state) const {
  state.keysDown.clear();
  state.keysHeld.clear();
  for (int k = 0; k < KeyCount; ++k) {
    const std::uint32_t bit = 1u << k;
    if ((keysDown & bit) != 0) state.keysDown.insert(static_cast<Key>(k));
    if ((keysHeld & bit) != 0) state.keysHeld.insert(static_cast<Key>(k));
  }
  state.horizontal = OffGrid(axis, AxisStep);
  state.pointerDown = pointerDown;
  state.pointerUp = pointerUp;
  state.pointerHeld = pointerHeld;
  state.pointerPosition = {OffGrid(pointerX, PositionStep), OffGrid(pointerY, PositionStep)};
  state.touches.clear();
  for (const TouchPoint& t : touches)
    state.touches.push_back({t.fingerId, {OffGrid(t.x, PositionStep), OffGrid(t.y, PositionStep)}, t.phase});
  state.gyro.present = gravityPresent;
  state.gyro.gravity = {OffGrid(gravityX, GravityStep), OffGrid(gravityY, GravityStep), OffGrid(gravityZ, GravityStep)};
}

}  // namespace engine
