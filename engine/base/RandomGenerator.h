#pragma once

#include <cstdint>
#include <random>
#include <span>

namespace engine {

// The platform's general pseudo-random generator. Its two bounded integer
// draws are virtual so that a subclass can replace their source (the
// toolkit's cryptographic generator does). Not synchronised.
class RandomGenerator {
 public:
  // Seeded from the system's entropy source.
  RandomGenerator();
  explicit RandomGenerator(std::uint64_t seed);
  virtual ~RandomGenerator() = default;

  // A value in [0, maxValue); throws std::out_of_range naming "maxValue" when negative.
  virtual int Next(int maxValue);
  // A value in [minValue, maxValue); minValue when they are equal; throws
  // std::out_of_range naming "minValue" when maxValue < minValue.
  virtual int Next(int minValue, int maxValue);

  // A double in [0, 1).
  virtual double NextDouble();
  virtual void NextBytes(std::span<std::uint8_t> buffer);

 protected:
  std::mt19937_64 engine_;
};

}  // namespace engine
