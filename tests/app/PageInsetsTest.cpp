#include "app/PageInsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dropshaft {
namespace {

// The page's insets on the game's 540x960 picture, letterboxed into pages
// of phones' sizes: a page of the picture's shape passes them on scaled; a
// taller page's bars hold them first; a wide window's side bars hold a
// side inset.
TEST(PageInsets, AnInsetCoversThePictureOnlyPastTheBarOnItsSide) {
  struct Case {
    const char* name;
    engine::Insets page;
    float width, height;
    engine::Insets expected;
  };
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"a 360x640 phone: the picture fills it, scaled by 1.5", {24, 0, 16, 0}, 360, 640, {36, 0, 24, 0}},
      {"a 390x844 phone: 75 px bars hold the notch and the home bar", {47, 0, 34, 0}, 390, 844, {0, 0, 0, 0}},
      // 400/540 = 0.7407: the picture is 711.1 tall, its bars 24.4.
      {"a 400x760 phone: the notch reaches 19.6 px past the bar", {44, 0, 0, 0}, 400, 760, {26.4f, 0, 0, 0}},
      {"a 1280x720 window: 437.5 px side bars", {0, 40, 0, 40}, 1280, 720, {0, 0, 0, 0}},
      {"a 720x1280 window on its side's rounded corners", {0, 12, 0, 12}, 720, 1280, {0, 9, 0, 9}},
      {"no size yet", {24, 0, 16, 0}, 0, 0, {0, 0, 0, 0}},
      {"a size that is no number", {24, 0, 16, 0}, nan, 640, {0, 0, 0, 0}},
      {"an inset that is no number", {nan, 0, 16, 0}, 360, 640, {0, 0, 24, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Insets got = PageInsetsOnScreen(c.page, c.width, c.height, 540, 960);
    EXPECT_NEAR(got.top, c.expected.top, 0.05f);
    EXPECT_NEAR(got.right, c.expected.right, 0.05f);
    EXPECT_NEAR(got.bottom, c.expected.bottom, 0.05f);
    EXPECT_NEAR(got.left, c.expected.left, 0.05f);
  }
}

}  // namespace
}  // namespace dropshaft
