/*
 * Checks that Color::Lerp mixes all four components with t held to 0..1, and that == forgives only
 * tiny differences.
 */
#include <gtest/gtest.h>

#include "engine/base/Color.h"

namespace {
using engine::Color;

TEST(Color, LerpMixesEachComponentAndClampsT) {
  const Color a{0.0f, 0.2f, 1.0f, 1.0f};
  const Color b{1.0f, 0.6f, 0.0f, 0.0f};
  // Green, for example: 0.2 + (0.6 - 0.2) * 0.5 = 0.4.
  EXPECT_EQ(Color::Lerp(a, b, 0.5f), (Color{0.5f, 0.4f, 0.5f, 0.5f}));
  EXPECT_EQ(Color::Lerp(a, b, -3.0f), a);
  EXPECT_EQ(Color::Lerp(a, b, 7.0f), b);
}

TEST(Color, EqualityToleratesOnlyTinyDifferences) {
  const Color c{0.3f, 0.3f, 0.3f, 1.0f};
  EXPECT_TRUE(c == (Color{0.3f + 5e-6f, 0.3f, 0.3f, 1.0f}));   // 2.5e-11 squared difference
  EXPECT_FALSE(c == (Color{0.3f + 2e-5f, 0.3f, 0.3f, 1.0f}));  // 4e-10
  EXPECT_FALSE(c == (Color{0.3f, 0.3f, 0.3f, 0.0f}));          // alpha counts too
}
}  // namespace
