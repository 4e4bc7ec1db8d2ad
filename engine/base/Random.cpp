/*
 * Draws from one process-wide generator, seeded by the system until InitState reseeds it. Every
 * draw advances that shared state, so a seeded run repeats only if its calls come in the same
 * order.
 */
#include "engine/base/Random.h"

#include <random>

#include "engine/base/Uniform.h"

namespace engine {
namespace {
std::mt19937& Engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}
}  // namespace

// Folds the high half into the low, so both count: 0x100000002 seeds with 3.
void Random::InitState(std::uint64_t seed) { Engine().seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))); }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range consumes no draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  return static_cast<int>(UniformInt(Engine(), minInclusive, static_cast<std::int64_t>(maxExclusive) - 1));
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  return UniformFloat(Engine(), minInclusive, maxInclusive);
}

float Random::Value() { return Range(0.0f, 1.0f); }

Vector3 Random::InsideUnitSphere() {
  // Rejection from the enclosing cube: uniform in volume, no trigonometry.
  for (;;) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

}  // namespace engine
