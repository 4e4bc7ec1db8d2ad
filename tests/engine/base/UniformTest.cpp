/*
 * Holds UniformInt, UniformFloat and UniformDouble to the exact sequences that libstdc++ draws.
 * The first test compares with stored numbers, so it also works with other standard libraries; the
 * second runs side by side with the std distributions. The third swaps the generator for Fixed,
 * which repeats one chosen word, to check the ends of the ranges and the refused ones.
 */
#include "engine/base/Uniform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The expected numbers were drawn with libstdc++ 12's std distributions
// from std::mt19937, which these draws must match on every standard
// library (the browser build's libc++ draws differently).
TEST(Uniform, DrawsWhatLibstdcxxDrawsFromTheSameGenerator) {
  struct IntCase {
    std::uint32_t seed;
    std::int64_t lo, hi;
    std::vector<std::int64_t> expected;
  };
  const std::vector<IntCase> ints = {
      {42, 12, 40, {22, 35, 39, 17, 33, 34}},
      {1, -1000000000, 2000000000, {251065995, 1991554425, 1160973468, 1797672084, -615626657, -93002297}},
  };
  for (const IntCase& c : ints) {
    // One generator serves all draws of a case, so a draw that took too many or too few words
    // would shift the later numbers.
    std::mt19937 g(c.seed);
    std::vector<std::int64_t> drawn;
    for (std::size_t i = 0; i < c.expected.size(); ++i) drawn.push_back(engine::UniformInt(g, c.lo, c.hi));
    EXPECT_EQ(drawn, c.expected) << "seed " << c.seed << ", [" << c.lo << ", " << c.hi << "]";
  }

  std::mt19937 f(42);
  for (const float expected : {-0.127299428f, 1.98271513f, 2.75357151f, -1.08282614f})
    EXPECT_EQ(engine::UniformFloat(f, -2.0f, 3.0f), expected);
  std::mt19937 d(7);
  for (const double expected : {0.22733907496470684, 0.31897222781086315, 0.97822289621420422})
    EXPECT_EQ(engine::UniformDouble(d, 0.0, 1.0), expected);
}

#if defined(__GLIBCXX__)
// Where the standard library is libstdc++, it is the reference itself.
TEST(Uniform, AgreesWithLibstdcxxOverManyDrawsAndRanges) {
  // The last range has 0x60000004 values, which fit into 2^32 twice with a large remainder, so an
  // even draw must reject some words.
  for (const auto& [lo, hi] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {-5, 5}, {0, 99}, {0, 0x7FFFFFFE}, {-3, 0x60000000}}) {
    std::mt19937 ours(9), theirs(9);
    for (int i = 0; i < 5000; ++i)
      ASSERT_EQ(engine::UniformInt(ours, lo, hi), std::uniform_int_distribution<int>(lo, hi)(theirs))
          << "[" << lo << ", " << hi << "] draw " << i;
  }
  std::mt19937 ours(3), theirs(3);
  // Float and double draws take turns on one pair of generators, so they must also use up as many
  // words as the std ones.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(engine::UniformFloat(ours, -1.0f, 1.0f), std::uniform_real_distribution<float>(-1.0f, 1.0f)(theirs));
    ASSERT_EQ(engine::UniformDouble(ours, 2.0, 7.5), std::uniform_real_distribution<double>(2.0, 7.5)(theirs));
  }
}
#endif

// Always answers the same word, to reach the edges of the draws.
struct Fixed {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }
  // A draw that rejects this word gets it again without end, so the tests need ranges that accept
  // it.
  result_type value;
  result_type operator()() { return value; }
};

TEST(Uniform, EdgesStayInsideTheirRanges) {
  Fixed top{0xFFFFFFFFu};
  EXPECT_LT(engine::UniformUnitFloat(top), 1.0f) << "2^32 - 1 rounds to 2^32 in a float, and is kept below 1";
  EXPECT_LT(engine::UniformUnitDouble(top), 1.0);
  EXPECT_EQ(engine::UniformInt(top, 5, 5), 5);
  EXPECT_EQ(engine::UniformInt(top, -2, 2), 2);
  Fixed bottom{0};
  EXPECT_EQ(engine::UniformUnitFloat(bottom), 0.0f);
  EXPECT_EQ(engine::UniformInt(top, 0, 0xFFFFFFFF), 0xFFFFFFFF) << "the whole generator range, drawn as is";
  EXPECT_THROW(engine::UniformInt(top, 3, 2), std::invalid_argument);
  // 0 to 2^32 is 2^32 + 1 values, one more than a 32-bit word can tell apart.
  EXPECT_THROW(engine::UniformInt(top, 0, 0x100000000), std::invalid_argument);
}

}  // namespace
