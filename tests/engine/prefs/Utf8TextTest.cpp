#include "engine/prefs/Utf8Text.h"

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

namespace {

using engine::Utf8Text;

// utfcpp is the reference: our check must agree with its validator on every
// case, including the awkward ones (overlong forms, surrogates, cut-off
// sequences, code points above U+10FFFF).
TEST(Utf8Text, AgreesWithUtfcppOnValidity) {
  const std::string cases[] = {
      "",
      "plain ascii",
      "Grüße",
      "\xE2\x82\xAC",          // euro sign
      "\xF0\x9F\x8E\xB2",      // an emoji, 4 bytes
      "\xF4\x8F\xBF\xBF",      // U+10FFFF, the last code point
      "\xF4\x90\x80\x80",      // above U+10FFFF
      "\xC0\xAF",              // overlong '/'
      "\xE0\x80\xAF",          // overlong '/', three bytes
      "\xF0\x80\x80\xAF",      // overlong '/', four bytes
      "\xED\xA0\x80",          // a surrogate
      "\xC3",                  // cut off
      "abc\xE2\x82",           // cut off at the end
      "\x80",                  // a lone continuation byte
      "\xFF",
      "\xC3\x28",              // a bad continuation byte
      std::string("a\0b", 3),  // NUL is valid UTF-8
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(Utf8Text::IsValid(text), utf8::is_valid(text.begin(), text.end()));
    const std::string repaired = Utf8Text::Repaired(text);
    EXPECT_TRUE(utf8::is_valid(repaired.begin(), repaired.end()));
    if (Utf8Text::IsValid(text)) {
      EXPECT_EQ(repaired, text);
    }
  }
}

TEST(Utf8Text, RepairReplacesEachBadByteAndKeepsTheRest) {
  EXPECT_EQ(Utf8Text::Repaired("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf8Text::Repaired("\xC3\x28"), "\xEF\xBF\xBD(");
  EXPECT_EQ(Utf8Text::Repaired("ok\xE2\x82"), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
