#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputState.h"
#include "engine/input/PointerTracker.h"

namespace engine {

// Input for tests, the autopilot and headless runs: the caller says what
// the player does, and it appears at the next poll. Fingers and taps go
// through the same PointerTracker as a device's, so the pointer follows
// the same rules in a script as under a real finger.
class ScriptedInput final : public InputBackend {
 public:
  void Poll(Engine& engine, InputState& state) override;

  // One key press: down in the next polled frame, up in the one after.
  void PressKey(Key key);
  void HoldKey(Key key, bool held);
  // The "Horizontal" axis, held until changed.
  void SetAxis(float horizontal);
  // A finger held at a pixel position (y up) until Release; touching again
  // moves it. Fingers are numbered by the script; several may be held, and
  // they are touches in the order they went down.
  void Touch(Vector2 position, int finger = 0);
  void Release(int finger = 0);
  // A tap: pointer down in the next frame, up in the one after, at one position.
  void Tap(Vector2 position);
  void SetGyroscope(bool present, Vector3 gravity = {0.0f, -1.0f, 0.0f});
  // Runs before every poll; the autopilot steers through it.
  void SetDriver(std::function<void(Engine&, ScriptedInput&)> driver) { driver_ = std::move(driver); }

 private:
  std::vector<Key> pressQueue_;
  std::vector<Key> releaseNext_;
  std::vector<std::pair<Key, bool>> holds_;
  std::optional<float> axis_;
  // Finger changes since the last poll, in order: a position, or a release.
  std::vector<std::pair<int, std::optional<Vector2>>> fingerChanges_;
  std::vector<Vector2> taps_;
  bool tapReleaseDue_ = false;  // the last poll tapped: its release is reported now
  // Fingers are sources 0 and up; taps count down from -1.
  PointerTracker::Source nextTapSource_ = -1;
  PointerTracker pointer_;
  std::optional<GravitySensor> gyro_;
  std::function<void(Engine&, ScriptedInput&)> driver_;
};

}  // namespace engine
