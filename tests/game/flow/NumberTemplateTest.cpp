#include "game/flow/NumberTemplate.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"

namespace {

using dropshaft::NumberTemplate;

struct Case {
  const char* format;
  int value;
  const char* shown;  // nullptr: the template itself, with one error line
};

// Widths and fills within reason format as fmt does; a field that would be
// huge, or whose width is the number itself, is refused like a malformed
// template. The first two refused cases are inputs the fuzzer found: the
// score used as its own width made a text of up to 2^31 characters (in the
// second the field's fill is "}", which hides the width's braces).
const Case kCases[] = {
    {"BEST {0}", 42, "BEST 42"},
    {"{0:>5}", -7, "   -7"},
    {"{0:9>5}", 42, "99942"},
    {"{0:#x}", 255, "0xff"},
    {"{{0:99999}} {0}", 3, "{0:99999} 3"},
    {"{0: {0}} {0}", 1'900'000'000, nullptr},
    {"y{0: B}{0:}>{0}}", 2'000'000'000, nullptr},
    {"{0: B}", 5, " 101"},
    {"{0:*^7d}", -12, "**-12**"},
    {"{0:{0}}", 5, nullptr},
    {"{0:}>{{", 3, nullptr},
    {"{0:}", 3, "3"},
    {"{0:>257}", 1, nullptr},
    {"{0:099999999}", 1, nullptr},
    {"x{", 1, nullptr},
};

TEST(NumberTemplateTest, FormatsLikeFmtOrShowsTheTemplateWithOneErrorLine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    engine::LogCapture log;
    NumberTemplate number(c.format);
    const std::string expected = c.shown != nullptr ? c.shown : c.format;
    EXPECT_EQ(number.Apply(c.value), expected);
    EXPECT_EQ(number.Apply(c.value), expected);
    const auto errors = log.Texts(engine::LogLevel::Error);
    if (c.shown != nullptr) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u) << "reported once, however often applied";
      EXPECT_EQ(errors[0].rfind(std::string("The text template \"") + c.format + "\" cannot be formatted: ", 0), 0u)
          << errors[0];
    }
  }
}

TEST(NumberTemplateTest, TheWidestAllowedFieldStillFormats) {
  NumberTemplate number("{0:>256}");
  EXPECT_EQ(number.Apply(7), std::string(255, ' ') + "7");
}

}  // namespace
