#include "engine/input/ScriptedInput.h"

#include <algorithm>

namespace engine {

void ScriptedInput::PressKey(Key key) { pressQueue_.push_back(key); }
void ScriptedInput::HoldKey(Key key, bool held) { holds_.emplace_back(key, held); }
void ScriptedInput::SetAxis(float horizontal) { axis_ = std::clamp(horizontal, -1.0f, 1.0f); }
void ScriptedInput::Touch(Vector2 position, int finger) { fingerChanges_.emplace_back(finger, position); }
void ScriptedInput::Release(int finger) { fingerChanges_.emplace_back(finger, std::nullopt); }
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

  if (fingerChanges_.empty() && taps_.empty() && !tapReleaseDue_ && pointer_.Idle()) {
    // No finger down and none coming (a replay's live backend, every frame):
    // the poll would only empty the touches.
    state.touches.clear();
    return;
  }
  pointer_.BeginPoll(state);
  for (const auto& [finger, position] : fingerChanges_) {
    const PointerTracker::Source source = finger;
    if (!position) pointer_.Ended(source, pointer_.PositionOf(source).value_or(Vector2{}), state);
    else if (pointer_.IsHeld(source)) pointer_.Moved(source, *position, state);
    else pointer_.Began(source, *position, state);
  }
  fingerChanges_.clear();
  // One tap at a time: down in one frame, up in the next, the next tap after that.
  if (tapReleaseDue_) {
    tapReleaseDue_ = false;
  } else if (!taps_.empty()) {
    const Vector2 p = taps_.front();
    taps_.erase(taps_.begin());
    const PointerTracker::Source source = nextTapSource_--;
    pointer_.Began(source, p, state);
    pointer_.Ended(source, p, state);
    tapReleaseDue_ = true;
  }
  pointer_.EndPoll(state);
}

}  // namespace engine
