/*
 * Draws integers, doubles and bytes from a 64-bit Mersenne Twister that each object owns. The
 * one-argument Next forwards to the virtual two-argument one, so overriding the latter redirects
 * both.
 */
#include "engine/base/RandomGenerator.h"

#include "engine/base/ArgumentErrors.h"

namespace engine {

RandomGenerator::RandomGenerator() : engine_(std::random_device{}()) {}
RandomGenerator::RandomGenerator(std::uint64_t seed) : engine_(seed) {}

int RandomGenerator::Next(int maxValue) {
  if (maxValue < 0) throw ArgumentOutOfRangeError("maxValue", "'maxValue' must be greater than zero.");
  return Next(0, maxValue);
}

int RandomGenerator::Next(int minValue, int maxValue) {
  if (maxValue < minValue)
    throw ArgumentOutOfRangeError("minValue", "'minValue' cannot be greater than maxValue.");
  if (minValue == maxValue) return minValue;
  // The distribution includes both ends, hence the -1: Next(0, 6) gives 0 to 5. Equal bounds must
  // have returned already.
  std::uniform_int_distribution<std::int64_t> d(minValue, static_cast<std::int64_t>(maxValue) - 1);
  return static_cast<int>(d(engine_));
}

double RandomGenerator::NextDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

void RandomGenerator::NextBytes(std::span<std::uint8_t> buffer) {
  std::uniform_int_distribution<int> d(0, 255);
  for (auto& b : buffer) b = static_cast<std::uint8_t>(d(engine_));
}

}  // namespace engine
