/*
 * Feeds control bytes, broken UTF-8 and long values through OneLine and EscapeControls and
 * compares the results byte for byte. One table of inputs serves both functions, and IsOneLine
 * must accept what OneLine gives. The last test logs through Log::Error while a LogCapture
 * listens, to show the same escaping on the logging path.
 */
#include "engine/base/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"

namespace engine {
namespace {

TEST(PrintableText, WhatCouldHarmALineIsEscapedAndTheRestStays) {
  const struct {
    const char* name;
    // Some inputs are split literals, such as "\x7f" "b": a hex escape takes in each hex digit
    // after it, so the b would join the number.
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text", "best-run.json", "best-run.json"},
      {"a forged second line", "axis\nverify claimed_score=1 verified", "axis\\nverify claimed_score=1 verified"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"a terminal escape", "0.1\x1b[2J", "0.1\\x1b[2J"},
      {"DEL and a NUL byte", std::string("a\x7f" "b\0c", 5), "a\\x7fb\\x00c"},
      {"a C1 control, which some terminals obey", "x\xc2\x9b" "2J", "x\\xc2\\x9b2J"},
      {"the line separator", "a\xe2\x80\xa8" "b", "a\\xe2\\x80\\xa8b"},
      {"accents and other scripts", "caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},
      {"a byte that is not UTF-8", "a\xff" "b", "a\\xffb"},
      {"a sequence cut short", "a\xe6\x97", "a\\xe6\\x97"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"a backslash stays", "C:\\games", "C:\\games"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OneLine(c.in), c.out) << c.name;
    EXPECT_EQ(EscapeControls(c.in), c.out) << c.name;
    EXPECT_TRUE(IsOneLine(OneLine(c.in))) << c.name;
  }
}

TEST(PrintableText, ALongValueIsCutAtACharacterAndSaysSo) {
  EXPECT_EQ(OneLine(std::string(1000, 'a'), 10), "aaaaaaaaaa...");
  EXPECT_EQ(OneLine("abc", 3), "abc");
  // A two-byte letter that would straddle the limit goes whole.
  EXPECT_EQ(OneLine("abc\xc3\xa9", 4), "abc...");
  // An escape is never cut in the middle either.
  EXPECT_EQ(OneLine("ab\n", 3), "ab...");
  // Each \x01 byte grows to four characters, so the limit must count escaped output; the 3 is for
  // the dots.
  EXPECT_LE(OneLine(std::string(100000, '\x01')).size(), DefaultMaxLineValue + 3);
}

TEST(PrintableText, EveryLogLineIsOneLine) {
  LogCapture capture;
  Log::Error("a\nforged line\x1b[31m");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text, "a\\nforged line\\x1b[31m");
}

}  // namespace
}  // namespace engine
