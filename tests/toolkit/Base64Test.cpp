#include "toolkit/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/FormatError.h"

namespace {

using Velmora::Base64;
using Velmora::FormatError;

std::vector<std::uint8_t> Ascii(std::string_view s) { return {s.begin(), s.end()}; }

// The test vectors of RFC 4648, section 10.
TEST(Base64Test, MatchesTheStandardVectorsBothWays) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(Base64::Encode(Ascii(plain)), encoded);
    EXPECT_EQ(Base64::Decode(encoded), Ascii(plain));
  }
}

TEST(Base64Test, EveryByteValueSurvivesARoundTrip) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(255 - i));
  // Python: base64.b64encode(bytes(range(255, -1, -1)))[:12] == b'//79/Pv6+fj3'
  const std::string text = Base64::Encode(all);
  EXPECT_EQ(text.substr(0, 12), "//79/Pv6+fj3");
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(Base64::Decode(text), all);
}

TEST(Base64Test, MalformedTextIsAFormatError) {
  for (const char* text : {"Z", "Zg", "Zg=", "Zg===", "====", "Z===", "Zg=a", "Z=g=", "Zm9v\nYmFy", " Zm9v",
                           "Zm9v ", "Zm9-", "Zm9_", "Zm9\x80"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Base64::Decode(text), FormatError);
  }
}

// Each value has one text. The standard tools agree: Python's
// base64.b64decode("Zh==", validate=True) reads b"f" as well, but
// base64.b64encode(b"f") is only ever "Zg==".
TEST(Base64Test, OnlyTheCanonicalTextOfAValueIsTaken) {
  const std::pair<const char*, const char*> nonCanonical[] = {
      {"Zh==", "Zg=="},          // bits left after the one byte
      {"Zm9=", "Zm8="},          // after two bytes
      {"Zm9vYh==", "Zm9vYg=="},  // in a later group
  };
  for (const auto& [text, canonical] : nonCanonical) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Base64::Decode(text), FormatError);
    EXPECT_EQ(Base64::Encode(Base64::Decode(canonical)), canonical);
  }
  // Every last character after one byte: only the 4 whose low four bits
  // are zero (A, Q, g, w) are taken.
  int taken = 0;
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")) {
    try {
      Base64::Decode(std::string("Z") + c + "==");
      ++taken;
    } catch (const FormatError&) {
    }
  }
  EXPECT_EQ(taken, 4);
}

}  // namespace
