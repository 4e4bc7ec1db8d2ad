#include <gtest/gtest.h>

#include "server/core/DisplayName.h"

namespace dropshaft::test {
namespace {

using server::DisplayName;

TEST(DisplayName, NamesAreKeptComposedAndTrimmed) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ann", "Ann"},
      {"  Ann Lee  ", "Ann Lee"},
      {"Jose\xCC\x81", "Jos\xC3\xA9"},          // e + combining acute becomes é
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
      {"12345678901234567890", "12345678901234567890"},  // 20 characters
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80"},  // emoji with a joiner
  };
  for (const auto& [in, out] : cases) {
    auto r = DisplayName::Normalize(in);
    ASSERT_TRUE(r.Ok()) << in << ": " << r.Err().message;
    EXPECT_EQ(*r, out);
  }
}

TEST(DisplayName, NamesThatHideOrTurnTextAreRefused) {
  const std::string cases[] = {
      "",
      "   ",
      "123456789012345678901",          // 21 characters
      "Ann\nLee",                       // control
      "Ann\tLee",
      std::string("A\0B", 3),
      "abc\xE2\x80\xAE" "cba",          // right-to-left override
      "abc\xE2\x81\xA6x",               // left-to-right isolate
      "\xE2\x80\x8B",                   // zero-width space
      "a\xE2\x80\xA8" "b",              // line separator
      "\xEE\x80\x80",                   // private use
      "\xC3\x28",                       // not UTF-8
      "\xED\xA0\x80",                   // an encoded surrogate
      "a\xC2\xA0" "b",                  // a no-break space between words
  };
  for (const auto& in : cases) {
    auto r = DisplayName::Normalize(in);
    EXPECT_FALSE(r.Ok()) << "accepted: " << in;
    if (!r.Ok()) {
      EXPECT_EQ(r.Err().code, server::ErrorCode::InvalidName);
    }
  }
}

}  // namespace
}  // namespace dropshaft::test
