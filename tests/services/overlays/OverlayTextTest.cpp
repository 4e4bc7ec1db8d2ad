/*
 * Runs FitText against a painter with a fixed width per byte, so that each cut can be worked out
 * by hand.
 */
#include "services/overlays/OverlayText.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RecordingPainter.h"
#include "support/CaseName.h"

namespace {

// The recording painter measures 0.6 * size per byte: at size 10, 6 px a byte.
struct FitCase {
  const char* name;
  const char* text;
  float maxWidth;
  const char* expected;
};

class FitTextTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTextTest, CutsAtACharacterAndEndsWithAnEllipsis) {
  testing_support::RecordingPainter painter;
  const FitCase& c = GetParam();
  const std::string fitted = services::FitText(painter, c.text, 10.0f, c.maxWidth);
  EXPECT_EQ(fitted, c.expected);
  // Guards the table too: an expected text wider than its own limit fails here.
  EXPECT_LE(painter.MeasureText(fitted, 10.0f).x, c.maxWidth);
}

// "Grace Hopper" has 54 px, or 9 bytes; the ellipsis takes 3 and leaves "Grace ". In the last cut,
// 24 px leave 1 byte, too few for a two-byte letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitTextTest,
    ::testing::Values(FitCase{"exactly fits", "Ada", 18.0f, "Ada"},
                      // 5 bytes + 3 for the ellipsis; the space goes
                      FitCase{"cut at a space", "Grace Hopper", 54.0f, "Grace\xE2\x80\xA6"},
                      FitCase{"a two-byte letter stays whole", "\xC3\x89mile Zola", 48.0f, "\xC3\x89mil\xE2\x80\xA6"},
                      FitCase{"not even the first letter fits", "\xC3\x89mile", 24.0f, "\xE2\x80\xA6"},
                      FitCase{"no text", "", 0.0f, ""}),
    testing_support::NamedCase{});

}  // namespace
