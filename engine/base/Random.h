#pragma once

#include <cstdint>

#include "engine/base/Vector3.h"

namespace engine {

// The engine's global generator, for the main thread: integer range draws
// and points inside the unit sphere. Seedable so that runs and tests repeat.
class Random {
 public:
  static void InitState(std::uint64_t seed);
  // A value in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A value in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  static float Value();
  // A point uniformly distributed inside the sphere of radius 1.
  static Vector3 InsideUnitSphere();
};

}  // namespace engine
