/*
 * Moves a value toward a target at a limited rate, stopping exactly on it.
 */
#include "engine/input/AxisSmoother.h"

#include <algorithm>

namespace engine {

float AxisSmoother::Step(float target, float seconds) {
  target = std::clamp(target, -1.0f, 1.0f);
  seconds = std::max(seconds, 0.0f);
  // The same call then moves on: from 0.8 toward -1 at rate 3 for 0.1 s gives 0, then -0.3.
  if (target != 0.0f && value_ != 0.0f && (target > 0.0f) != (value_ > 0.0f)) value_ = 0.0f;
  const float rate = target == 0.0f ? gravity_ : sensitivity_;
  const float step = rate * seconds;
  if (value_ < target) value_ = std::min(value_ + step, target);
  else if (value_ > target) value_ = std::max(value_ - step, target);
  return value_;
}

}  // namespace engine
