// Answers written as text by hand read exactly as the json library writes
// them, and times as `date -u` prints them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/api/Json.h"
#include "server/core/Clock.h"

namespace dropshaft::test {
namespace {

TEST(JsonText, AStringIsWrittenAsTheLibraryWritesIt) {
  const std::vector<std::string> texts = {
      "",
      "Player 123",
      "say \"hi\"",
      "back\\slash",
      std::string("nul\0byte", 8),
      "tab\tnew\nline\r\x01\x1f\x7f",
      "Zoë 🎮 名前",
      "\xff\xfe broken \xc3",  // not UTF-8: replaced, as the library does
  };
  for (const auto& text : texts) {
    std::string out = "[";
    server::AppendJsonString(out, text);
    EXPECT_EQ(out, "[" + nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        << text;
  }
}

TEST(JsonText, TimesReadAsDateWritesThem) {
  // Each from `date -u -d @SECONDS +%Y-%m-%dT%H:%M:%SZ`.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {1798019041826, "2026-12-23T09:44:01Z"},
      {951782400000, "2000-02-29T00:00:00Z"},
      {4102444799999, "2099-12-31T23:59:59Z"},
      {-1000, "1969-12-31T23:59:59Z"},
  };
  for (const auto& [millis, text] : cases) EXPECT_EQ(server::Iso8601(millis), text) << millis;
}

}  // namespace
}  // namespace dropshaft::test
