/*
 * Checks Rangef, a pair of float bounds that is ordered on creation but remembers the direction of
 * its arguments in Width. Most of the cases cover splitting: a point or an interval is cut out of
 * a range and the remaining pieces come back as new ranges. Two tables of named cases run against
 * the range 0 to 10, one for the pieces and one for the error messages. The other tests cover
 * equality, hashing and text, which go by the ordered bounds and ignore the direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/ArgumentErrors.h"
#include "toolkit/Rangef.h"
#include "support/CaseName.h"

namespace {
using Velmora::Rangef;

// Copies the pieces into a vector, so that one comparison checks their number, order and bounds.
std::vector<Rangef> ToVector(const Rangef::Pieces& pieces) { return {pieces.begin(), pieces.end()}; }
Rangef R(float a, float b) { return Rangef::Create(a, b); }

TEST(Rangef, CreateOrdersBoundsButKeepsTheSignedWidth) {
  const Rangef r = R(3, 1);
  EXPECT_EQ(r.Min(), 1.0f);
  EXPECT_EQ(r.Max(), 3.0f);
  EXPECT_EQ(r.Center(), 2.0f);
  // Width is the second argument minus the first, 1 - 3 = -2, although Min and Max are already
  // swapped into order.
  EXPECT_EQ(r.Width(), -2.0f);

  const Rangef s = R(-2.8f, 2.8f);
  EXPECT_EQ(s.Min(), -2.8f);
  EXPECT_EQ(s.Max(), 2.8f);
  EXPECT_EQ(s.Center(), 0.0f);
  // Exact comparison works here: 2.8f + 2.8f only doubles the value, which a float does without
  // rounding.
  EXPECT_EQ(s.Width(), 5.6f);
}

TEST(Rangef, DefaultIsAllZeros) {
  const Rangef r;
  EXPECT_EQ(r, R(0, 0));
  EXPECT_EQ(r.Center(), 0.0f);
  EXPECT_EQ(r.Width(), 0.0f);
}

// The split is a plain function pointer, which the lambdas in the table convert to because they
// capture nothing.
struct SplitCase {
  const char* name;
  Rangef::Pieces (*split)(const Rangef&);
  std::vector<Rangef> expected;
};

class RangefSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(RangefSplit, LeavesThesePieces) {
  const SplitCase& c = GetParam();
  // Range equality looks at the bounds only, so this does not check the sign of a piece's Width;
  // the test for descending ranges does that.
  EXPECT_EQ(ToVector(c.split(R(0, 10))), c.expected) << c.name;
}

// An interval is put in order, then cut to the range, and only pieces with some width remain: -3
// to 2 leaves 2 to 10. When nothing would remain, or the interval lies wholly outside, the whole
// range comes back. An empty interval such as 3 to 3 acts as a point and gives two pieces that
// meet there. A width is centred on its position, so 5 with width 2 removes 4 to 6, the same as
// half width 1.
INSTANTIATE_TEST_SUITE_P(
    OfZeroToTen, RangefSplit,
    ::testing::Values(
        SplitCase{"at Min", [](const Rangef& r) { return r.Split(0); }, {R(0, 10)}},
        SplitCase{"at Max", [](const Rangef& r) { return r.Split(10); }, {R(0, 10)}},
        SplitCase{"at 4", [](const Rangef& r) { return r.Split(4); }, {R(0, 4), R(4, 10)}},
        SplitCase{"4..6", [](const Rangef& r) { return r.Split(4, 6); }, {R(0, 4), R(6, 10)}},
        SplitCase{"6..4", [](const Rangef& r) { return r.Split(6, 4); }, {R(0, 4), R(6, 10)}},
        SplitCase{"past left end", [](const Rangef& r) { return r.Split(-3, 2); }, {R(2, 10)}},
        SplitCase{"past right end", [](const Rangef& r) { return r.Split(8, 14); }, {R(0, 8)}},
        SplitCase{"wholly right", [](const Rangef& r) { return r.Split(12, 15); }, {R(0, 10)}},
        SplitCase{"wholly left", [](const Rangef& r) { return r.Split(-5, -2); }, {R(0, 10)}},
        SplitCase{"covers all", [](const Rangef& r) { return r.Split(-1, 11); }, {R(0, 10)}},
        SplitCase{"exactly all", [](const Rangef& r) { return r.Split(0, 10); }, {R(0, 10)}},
        SplitCase{"from Min", [](const Rangef& r) { return r.Split(0, 3); }, {R(3, 10)}},
        SplitCase{"to Max", [](const Rangef& r) { return r.Split(7, 10); }, {R(0, 7)}},
        SplitCase{"empty interval", [](const Rangef& r) { return r.Split(3, 3); }, {R(0, 3), R(3, 10)}},
        SplitCase{"by width", [](const Rangef& r) { return r.SplitByWidth(5, 2); }, {R(0, 4), R(6, 10)}},
        SplitCase{"by half width", [](const Rangef& r) { return r.SplitByHalfWidth(5, 1); }, {R(0, 4), R(6, 10)}},
        SplitCase{"zero width", [](const Rangef& r) { return r.SplitByWidth(5, 0); }, {R(0, 5), R(5, 10)}},
        SplitCase{"zero half width at Max", [](const Rangef& r) { return r.SplitByHalfWidth(10, 0); }, {R(0, 10)}},
        SplitCase{"width over the left end", [](const Rangef& r) { return r.SplitByWidth(0.5f, 2); }, {R(1.5f, 10)}}),
    testing_support::NamedCase{});

// Widths are compared directly because equality would not notice a piece that had kept the
// descending direction.
TEST(Rangef, PiecesOfADescendingRangeAreFreshAscendingRanges) {
  const Rangef r = R(10, 0);  // Width -10
  const auto whole = r.Split(0);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].Width(), 10.0f);
  EXPECT_EQ(whole[0].Center(), 5.0f);

  const auto two = r.Split(4, 6);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].Width(), 4.0f);
  EXPECT_EQ(two[1].Width(), 4.0f);
  EXPECT_EQ(two[1].Center(), 8.0f);
}

// The single point is both Min and Max, so splitting there, or with an interval that covers it,
// leaves the range whole. 2.5 lies outside and is refused.
TEST(Rangef, ZeroWidthRangeSplitsIntoItself) {
  const Rangef point = R(2, 2);
  EXPECT_EQ(ToVector(point.Split(2)), std::vector<Rangef>{point});
  EXPECT_EQ(ToVector(point.Split(1, 3)), std::vector<Rangef>{point});
  EXPECT_THROW(point.Split(2.5f), engine::ArgumentOutOfRangeError);
}

struct SplitErrorCase {
  const char* name;
  Rangef::Pieces (*split)(const Rangef&);
  std::string message;
};

class RangefSplitError : public ::testing::TestWithParam<SplitErrorCase> {};

// Checks the parameter name as well as the text: it is "splitAt" whichever overload or helper was
// called.
TEST_P(RangefSplitError, FailsNamingThePosition) {
  const SplitErrorCase& c = GetParam();
  try {
    c.split(R(0, 10));
    FAIL() << c.name << ": no error";
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    EXPECT_EQ(e.ParamName(), "splitAt") << c.name;
  }
}

// Only a point can be out of range. An interval of -5 to -2 is accepted, but -3 to -3 collapses to
// a point and fails, as does a zero width at 12. NaN is refused both as a point and as one bound
// of an interval, and the message then shows NaN as the position.
INSTANTIATE_TEST_SUITE_P(
    OfZeroToTen, RangefSplitError,
    ::testing::Values(
        SplitErrorCase{"below", [](const Rangef& r) { return r.Split(-1); }, "Position[-1] must be in range[0 - 10]."},
        SplitErrorCase{"above", [](const Rangef& r) { return r.Split(10.5f); },
                       "Position[10.5] must be in range[0 - 10]."},
        SplitErrorCase{"empty interval outside", [](const Rangef& r) { return r.Split(-3, -3); },
                       "Position[-3] must be in range[0 - 10]."},
        SplitErrorCase{"zero width outside", [](const Rangef& r) { return r.SplitByWidth(12, 0); },
                       "Position[12] must be in range[0 - 10]."},
        SplitErrorCase{"zero half width outside", [](const Rangef& r) { return r.SplitByHalfWidth(-0.25f, 0); },
                       "Position[-0.25] must be in range[0 - 10]."},
        SplitErrorCase{"NaN point", [](const Rangef& r) { return r.Split(std::nanf("")); },
                       "Position[NaN] must be in range[0 - 10]."},
        SplitErrorCase{"NaN bound", [](const Rangef& r) { return r.Split(2, std::nanf("")); },
                       "Position[NaN] must be in range[0 - 10]."}),
    testing_support::NamedCase{});

TEST(Rangef, ErrorMessageUsesTheGeneralFormat) {
  try {
    R(0, 5).Split(7);
    FAIL();
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_STREQ(e.what(), "Position[7] must be in range[0 - 5].");
  }
  // Large values switch to exponent form, 1e8 giving 1E+08, and a third is cut to seven
  // significant digits.
  try {
    R(0.1f, 1.0f / 3.0f).Split(1e8f);
    FAIL();
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_STREQ(e.what(), "Position[1E+08] must be in range[0.1 - 0.3333333].");
  }
}

// The widths are 2 and -2, yet the ranges are equal. Their hashes must then agree too, or the set
// lookup below could miss an equal key.
TEST(Rangef, OppositeArgumentOrdersAreEqualAndHashAlike) {
  const Rangef up = R(1, 3);
  const Rangef down = R(3, 1);
  EXPECT_NE(up.Width(), down.Width());
  EXPECT_TRUE(up.Equals(down));
  EXPECT_EQ(up, down);
  EXPECT_EQ(up.GetHashCode(), down.GetHashCode());
  std::unordered_set<Rangef> set{up};
  EXPECT_EQ(set.count(down), 1u);
}

TEST(Rangef, EqualityIsFloatEqualityOfTheBounds) {
  // The two zeros compare equal but differ in their sign bit, so hashing the bits as they stand
  // would give equal ranges different hashes.
  EXPECT_EQ(R(-0.0f, 1), R(0.0f, 1));
  EXPECT_EQ(R(-0.0f, 1).GetHashCode(), R(0.0f, 1).GetHashCode());
  // 1.0000001f is the next float above 1, so this shows that equality allows no tolerance.
  EXPECT_NE(R(0, 1), R(0, 1.0000001f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN is unequal to itself, so a range holding it does not even equal itself, through the
  // operator or through Equals.
  const Rangef withNan = R(nan, nan);
  EXPECT_FALSE(withNan == withNan);
  EXPECT_FALSE(withNan.Equals(withNan));
}

// Expected values computed independently, as FNV-1 from the basis 2166136261
// over the bounds' bit patterns (Python, struct.pack('<f')).
TEST(Rangef, HashIsFnv1OverTheBoundBits) {
  // The hash is returned as a signed 32 bit number, so values with the top bit set come out
  // negative: 4007040973 reads as -287926323.
  EXPECT_EQ(R(1.5f, 3.5f).GetHashCode(), -287926323);
  EXPECT_EQ(R(0, 10).GetHashCode(), 1347852237);
  EXPECT_EQ(R(-2.8f, 2.8f).GetHashCode(), -286696329);
  EXPECT_EQ(R(0, 0).GetHashCode(), 292984781);
  EXPECT_EQ(R(0.001f, -1e8f).GetHashCode(), -115637182);
}

TEST(Rangef, TextFormShowsOrderedBoundsInGeneralFormat) {
  EXPECT_EQ(R(1.5f, 3.5f).ToString(), "[1.5 - 3.5]");
  // The text uses the ordered bounds, so a descending range cannot be told from its ascending twin
  // here.
  EXPECT_EQ(R(3, 1).ToString(), "[1 - 3]");
  EXPECT_EQ(R(-2.8f, 2.8f).ToString(), "[-2.8 - 2.8]");
  EXPECT_EQ(R(0, 1e8f).ToString(), "[0 - 1E+08]");
}

}  // namespace
