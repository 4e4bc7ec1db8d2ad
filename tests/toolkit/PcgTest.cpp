#include <gtest/gtest.h>

#include <pcg_random.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ArgumentErrors.h"
#include "toolkit/Pcg.h"
#include "support/CaseName.h"

namespace {
using Velmora::Pcg;

// Seeds spread over the whole 64-bit range, plus the extremes.
std::vector<std::uint64_t> SpreadSeeds(int count) {
  std::vector<std::uint64_t> seeds{0u, 1u, 42u, ~0ull, 1ull << 63u};
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < count; ++i) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30u)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27u)) * 0x94D049BB133111EBull;
    seeds.push_back(z ^ (z >> 31u));
  }
  return seeds;
}

TEST(Pcg, MatchesThePublishedGeneratorOverManySeedsAndStreams) {
  const std::array<std::uint64_t, 7> streams{0u, 1u, 54u, Pcg::DefaultSequence, ~0ull, 1ull << 63u,
                                             0x0123456789ABCDEFull};
  for (const std::uint64_t seed : SpreadSeeds(150)) {
    for (const std::uint64_t stream : streams) {
      Pcg ours(seed, stream);
      pcg32 reference(seed, stream);
      for (int i = 0; i < 40; ++i) {
        const std::uint32_t expected = reference();
        ASSERT_EQ(ours.NextUInt(), expected) << "seed " << seed << " stream " << stream << " draw " << i;
      }
    }
  }
}

TEST(Pcg, DefaultSequenceIsThePublishedDefaultStream) {
  for (const std::uint64_t seed : SpreadSeeds(20)) {
    Pcg ours(seed);
    pcg32 reference(seed);  // the published default increment
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ours.NextUInt(), reference()) << seed;
  }
}

TEST(Pcg, KnownFirstOutputsForSeed42Stream54) {
  Pcg pcg(42, 54);
  const std::array<std::uint32_t, 6> expected{2707161783u, 2068313097u, 3122475824u,
                                              2211639955u, 3215226955u, 3421331566u};
  for (const std::uint32_t value : expected) EXPECT_EQ(pcg.NextUInt(), value);
}

TEST(Pcg, KnownFirstFloatsForSeed42Stream54) {
  Pcg pcg(42, 54);
  EXPECT_EQ(pcg.NextFloat(0, 1), 0.63031024f);
  EXPECT_EQ(pcg.NextFloat(0, 1), 0.48156667f);
}

TEST(Pcg, NextFloatScalesOneOutputIntoTheBounds) {
  // Each NextFloat takes exactly one output of the published stream and maps
  // it into the bounds: check both against pcg-cpp over many draws.
  Pcg ours(7, 11);
  pcg32 reference(7, 11);
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t u = reference();
    const auto f = static_cast<float>(u / 4294967296.0);
    const float value = ours.NextFloat(-2.8f, 2.8f);
    ASSERT_EQ(value, -2.8f + 5.6f * f) << i;
    ASSERT_GE(value, -2.8f);
    ASSERT_LE(value, 2.8f);
  }
  EXPECT_EQ(ours.NextUInt(), reference());
}

TEST(Pcg, EqualBoundsReturnTheBoundAndStillStep) {
  Pcg pcg(42, 54);
  EXPECT_EQ(pcg.NextFloat(2, 2), 2.0f);
  EXPECT_EQ(pcg.NextUInt(), 2068313097u);  // the second output
}

TEST(Pcg, ReversedBoundsFailWithoutTouchingTheState) {
  Pcg pcg(42, 54);
  try {
    pcg.NextFloat(3, 2);
    FAIL() << "no error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()), "Max must be larger than min");
  }
  EXPECT_EQ(pcg.NextUInt(), 2707161783u);  // still the first output
}

TEST(Pcg, SetStreamKeepsTheStateAndChangesTheIncrement) {
  Pcg switched(42, 54);
  Pcg unswitched(42, 54);
  pcg32 reference(42, 54);
  for (int i = 0; i < 3; ++i) {
    switched.NextUInt();
    unswitched.NextUInt();
    reference();
  }
  // A sequence far from the old one: a nearby one changes only low state
  // bits, which the output shows only once the multiplier has spread them.
  switched.SetStream(0x0123456789ABCDEFull);
  reference.set_stream(0x0123456789ABCDEFull);

  // The next output depends only on the current state, so it is the old
  // stream's; from the draw after, the new increment shows.
  const std::uint32_t first = switched.NextUInt();
  EXPECT_EQ(first, unswitched.NextUInt());
  EXPECT_EQ(first, reference());
  const std::uint32_t second = switched.NextUInt();
  EXPECT_NE(second, unswitched.NextUInt());
  EXPECT_EQ(second, reference());
  for (int i = 0; i < 20; ++i) ASSERT_EQ(switched.NextUInt(), reference());
}

// A seed whose first output is `target`. The state before the first draw is
// S = (seed + inc) * M + inc; with S's top five bits clear the output is not
// rotated and equals bits 27..58 of S ^ (S >> 18), which can be solved for S
// bit by bit from the top; the seed then follows by inverting M mod 2^64.
std::uint64_t SeedForFirstOutput(std::uint32_t target, std::uint64_t sequence) {
  std::uint64_t state = 0;
  for (int bit = 58; bit >= 27; --bit) {
    const std::uint64_t shiftedIn = bit + 18 <= 58 ? (state >> (bit + 18)) & 1u : 0u;
    const std::uint64_t want = (target >> (bit - 27)) & 1u;
    state |= (want ^ shiftedIn) << bit;
  }
  std::uint64_t inverse = Pcg::Multiplier;  // Newton's iteration doubles the correct low bits
  for (int i = 0; i < 6; ++i) inverse *= 2u - Pcg::Multiplier * inverse;
  const std::uint64_t increment = (sequence << 1u) | 1u;
  return (state - increment) * inverse - increment;
}

struct TopOutputCase {
  std::uint32_t output;
  bool givesMax;
};

class PcgUpperBound : public ::testing::TestWithParam<TopOutputCase> {};

TEST_P(PcgUpperBound, TheLargestOutputsGiveExactlyMax) {
  const TopOutputCase& c = GetParam();
  const std::uint64_t seed = SeedForFirstOutput(c.output, 54);
  pcg32 reference(seed, 54);
  ASSERT_EQ(reference(), c.output) << "the constructed seed is wrong";

  if (!c.givesMax) {
    // Just below the threshold the unit float is the one below 1. (Scaled
    // into a wider range it may still round to the upper bound.)
    Pcg pcg(seed, 54);
    EXPECT_LT(pcg.NextFloat(0, 1), 1.0f) << c.output;
    return;
  }
  const std::array<std::array<float, 2>, 3> bounds{{{0.0f, 1.0f}, {1.5f, 3.5f}, {-2.8f, 2.8f}}};
  for (const auto& [lo, hi] : bounds) {
    Pcg pcg(seed, 54);
    EXPECT_EQ(pcg.NextFloat(lo, hi), hi) << c.output;
  }
}

INSTANTIATE_TEST_SUITE_P(AroundTheThreshold, PcgUpperBound,
                         ::testing::Values(TopOutputCase{4294967295u, true}, TopOutputCase{4294967168u, true},
                                           TopOutputCase{4294967167u, false}, TopOutputCase{4000000000u, false}),
                         [](const ::testing::TestParamInfo<TopOutputCase>& top) {
                           return "output_" + std::to_string(top.param.output);
                         });

TEST(Pcg, DefaultIsOneSharedInstance) { EXPECT_EQ(&Pcg::Default(), &Pcg::Default()); }

TEST(Pcg, SeedDefaultRestartsTheSharedStream) {
  Pcg::SeedDefault(2024);
  pcg32 reference(2024);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Pcg::Default().NextUInt(), reference());

  // Re-seeding after use, even after a stream switch, starts over on the default stream.
  Pcg::Default().SetStream(99);
  Pcg::SeedDefault(2024);
  pcg32 again(2024);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Pcg::Default().NextUInt(), again());
}

}  // namespace
