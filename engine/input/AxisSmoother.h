#pragma once

namespace engine {

// A keyboard-driven axis that eases instead of jumping: it moves toward the
// held direction at `sensitivity` units per second and falls back to 0 at
// `gravity` units per second once the keys are let go. Pressing the other
// direction first snaps the value to 0, so reversing is immediate.
class AxisSmoother {
 public:
  static constexpr float DefaultSensitivity = 3.0f;
  static constexpr float DefaultGravity = 3.0f;

  explicit AxisSmoother(float sensitivity = DefaultSensitivity, float gravity = DefaultGravity)
      : sensitivity_(sensitivity), gravity_(gravity) {}

  // Advances by `seconds` (unscaled time) toward `target` in [-1, 1] and
  // returns the new value, which always stays in [-1, 1].
  float Step(float target, float seconds);
  float Value() const { return value_; }
  void Reset() { value_ = 0.0f; }

 private:
  float sensitivity_;
  float gravity_;
  float value_ = 0.0f;
};

}  // namespace engine
