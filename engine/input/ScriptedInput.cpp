#include "engine/input/ScriptedInput.h"

#include <algorithm>

namespace engine {

void ScriptedInput::PressKey(Key key) { pressQueue_.push_back(key); }
void ScriptedInput::HoldKey(Key key, bool held) { holds_.emplace_back(key, held); }
void ScriptedInput::SetAxis(float horizontal) { axis_ = std::clamp(horizontal, -1.0f, 1.0f); }
void ScriptedInput::Touch(Vector2 position) {
  touch_ = position;
  touchChanged_ = true;
}
void ScriptedInput::Release() {
  touch_.reset();
  touchChanged_ = true;
}
void ScriptedInput::Tap(Vector2 position) { taps_.push_back(position); }
void ScriptedInput::SetGyroscope(bool present, Vector3 gravity) {
  GravitySensor g;
  g.present = present;
  g.gravity = gravity;
  gyro_ = g;
}

void ScriptedInput::Poll(Engine& engine, InputState& state) {
  if (driver_) driver_(engine, *this);

  for (Key k : releaseNext_) state.keysHeld.erase(k);
  releaseNext_.clear();
  for (Key k : pressQueue_) {
    state.keysDown.insert(k);
    state.keysHeld.insert(k);
    releaseNext_.push_back(k);
  }
  pressQueue_.clear();
  for (auto [k, held] : holds_) {
    if (held) {
      if (!state.keysHeld.contains(k)) state.keysDown.insert(k);
      state.keysHeld.insert(k);
    } else {
      state.keysHeld.erase(k);
    }
  }
  holds_.clear();
  if (axis_) state.horizontal = *axis_;

  if (gyro_) {
    // The game owns the enabled flag and interval; the script owns the reading.
    state.gyro.present = gyro_->present;
    state.gyro.gravity = gyro_->gravity;
  }

  // A pending tap release comes first: it ends the previous frame's tap.
  if (tapRelease_) {
    state.pointerUp = true;
    state.pointerHeld = false;
    state.pointerPosition = *tapRelease_;
    state.touches.clear();
    tapRelease_.reset();
  } else if (!taps_.empty()) {
    const Vector2 p = taps_.front();
    taps_.erase(taps_.begin());
    state.pointerDown = true;
    state.pointerHeld = true;
    state.pointerPosition = p;
    state.touches = {engine::Touch{0, p, TouchPhase::Began}};
    tapRelease_ = p;
  } else if (touchChanged_) {
    touchChanged_ = false;
    if (touch_) {
      state.pointerDown = !state.pointerHeld;
      state.pointerHeld = true;
      state.pointerPosition = *touch_;
      state.touches = {engine::Touch{0, *touch_, state.pointerDown ? TouchPhase::Began : TouchPhase::Moved}};
    } else {
      state.pointerUp = state.pointerHeld;
      state.pointerHeld = false;
      state.touches.clear();
    }
  } else {
    for (auto& t : state.touches) t.phase = TouchPhase::Stationary;
  }
}

}  // namespace engine
