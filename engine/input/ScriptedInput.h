#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputState.h"

namespace engine {

// Input for tests, the autopilot and headless runs: the caller says what
// the player does, and it appears at the next poll.
class ScriptedInput final : public InputBackend {
 public:
  void Poll(Engine& engine, InputState& state) override;

  // One key press: down in the next polled frame, up in the one after.
  void PressKey(Key key);
  void HoldKey(Key key, bool held);
  // The "Horizontal" axis, held until changed.
  void SetAxis(float horizontal);
  // A finger held at a pixel position (y up) until Release.
  void Touch(Vector2 position);
  void Release();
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
  std::optional<Vector2> touch_;
  bool touchChanged_ = false;
  std::vector<Vector2> taps_;
  std::optional<Vector2> tapRelease_;
  std::optional<GravitySensor> gyro_;
  std::function<void(Engine&, ScriptedInput&)> driver_;
};

}  // namespace engine
