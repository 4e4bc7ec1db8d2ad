/*
 * Checks PrimitiveExts::Remap, which maps a value linearly from one range to another. A table of
 * named cases runs through one parameterised body, and plain tests cover a source range of zero
 * width and the default of the clamp argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/extensions/PrimitiveExts.h"
#include "support/CaseName.h"

namespace {
using Velmora::PrimitiveExts;

struct RemapCase {
  const char* name;
  float value, from1, to1, from2, to2;
  bool clamp;
  float expected;
};

// The instantiation below prefixes this suite's name with "Cases/", so the plain Remap tests form
// a separate suite.
class Remap : public ::testing::TestWithParam<RemapCase> {};

TEST_P(Remap, MapsLinearlyAndClampsToTheTarget) {
  const RemapCase& c = GetParam();
  EXPECT_FLOAT_EQ(PrimitiveExts::Remap(c.value, c.from1, c.to1, c.from2, c.to2, c.clamp), c.expected);
}

// The shifted range gives 10 + 0.25 * (20 - 10) = 12.5. With the descending target, 5 maps to 0.5,
// which is under the lower bound 1 and becomes 1; 0 maps to 1, which is over the upper bound 0 and
// becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Remap,
    ::testing::Values(RemapCase{"inside", 5, 0, 10, 0, 1, true, 0.5f},
                      RemapCase{"clamped above", 15, 0, 10, 0, 1, true, 1.0f},
                      RemapCase{"not clamped", 15, 0, 10, 0, 1, false, 1.5f},
                      RemapCase{"clamped below", -2, -1, 1, -1, 1, true, -1.0f},
                      RemapCase{"into a shifted range", 0.25f, 0, 1, 10, 20, true, 12.5f},
                      RemapCase{"descending source", 5, 10, 0, 0, 1, true, 0.5f},
                      // A descending target is not reordered: from2 stays the lower bound,
                      // so every result lands on one of its ends.
                      RemapCase{"descending target clamps to its upper end", 5, 0, 10, 1, 0, true, 1.0f},
                      RemapCase{"descending target clamps to its lower end", 0, 0, 10, 1, 0, true, 0.0f},
                      RemapCase{"descending target not clamped", 5, 0, 10, 1, 0, false, 0.5f}),
    testing_support::NamedCase{});

// The division by 2 - 2 gives -1/0, 1/0 and 0/0 in turn; NaN compares false with both bounds, so
// neither replaces it.
TEST(Remap, ZeroWidthSourceGivesNonFiniteUnlessClamped) {
  EXPECT_TRUE(std::isinf(PrimitiveExts::Remap(1, 2, 2, 0, 1, false)));
  EXPECT_EQ(PrimitiveExts::Remap(1, 2, 2, 0, 1), 0.0f);  // -inf clamps to from2
  EXPECT_EQ(PrimitiveExts::Remap(3, 2, 2, 0, 1), 1.0f);  // +inf clamps to to2
  EXPECT_TRUE(std::isnan(PrimitiveExts::Remap(2, 2, 2, 0, 1)));  // 0/0 passes the clamp
}

TEST(Remap, DefaultsToClamping) {
  EXPECT_EQ(PrimitiveExts::Remap(20, 0, 10, 0, 1), 1.0f);
}

}  // namespace
