#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace engine {

// Uniform draws from a 32-bit generator (std::mt19937) that give the same
// numbers with every standard library. The standard leaves the algorithms
// of std::uniform_int_distribution and std::uniform_real_distribution to
// each library: libstdc++ (the desktop build) and libc++ (the browser
// build) turn the same generator output into different numbers, so a seeded
// run played out differently in a browser. These follow libstdc++'s
// algorithms step for step, so the desktop build's seeded runs are what
// they were.
template <typename G>
concept Uniform32Generator = requires(G& g) {
  { g() };
  requires G::min() == 0 && G::max() == 0xFFFFFFFFu;
};

// [0, range) for 0 < range < 2^32: Lemire's multiply-and-reject, one
// generator call unless the draw falls in the small biased zone.
template <Uniform32Generator G>
std::uint32_t UniformBelow(G& g, std::uint32_t range) {
  std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(g())) * range;
  auto low = static_cast<std::uint32_t>(product);
  if (low < range) {
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(g())) * range;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

// [lo, hi], both included; the span may be at most 2^32 values.
template <Uniform32Generator G>
std::int64_t UniformInt(G& g, std::int64_t lo, std::int64_t hi) {
  if (hi < lo) throw std::invalid_argument("UniformInt: hi < lo");
  const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  if (span > 0xFFFFFFFFu) throw std::invalid_argument("UniformInt: more than 2^32 values");
  if (span == 0xFFFFFFFFu) return lo + static_cast<std::int64_t>(static_cast<std::uint32_t>(g()));
  return lo + static_cast<std::int64_t>(UniformBelow(g, static_cast<std::uint32_t>(span + 1)));
}

// [0, 1): one draw scaled by 2^-32 (rounded to float), kept below 1.
template <Uniform32Generator G>
float UniformUnitFloat(G& g) {
  const float r = static_cast<float>(static_cast<std::uint32_t>(g())) / 4294967296.0f;
  return r >= 1.0f ? std::nextafter(1.0f, 0.0f) : r;
}

// [0, 1): two draws, the second the high part, scaled by 2^-64.
template <Uniform32Generator G>
double UniformUnitDouble(G& g) {
  double sum = static_cast<double>(static_cast<std::uint32_t>(g()));
  sum += static_cast<double>(static_cast<std::uint32_t>(g())) * 4294967296.0;
  const double r = sum / 18446744073709551616.0;
  return r >= 1.0 ? std::nextafter(1.0, 0.0) : r;
}

// [lo, hi) (hi itself only through rounding).
template <Uniform32Generator G>
float UniformFloat(G& g, float lo, float hi) {
  return UniformUnitFloat(g) * (hi - lo) + lo;
}

template <Uniform32Generator G>
double UniformDouble(G& g, double lo, double hi) {
  return UniformUnitDouble(g) * (hi - lo) + lo;
}

}  // namespace engine
