#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fuzzing {

// Whether some object of the JSON `text` names one key twice, found with
// the parser's SAX interface rather than the stores' own check, so the
// fuzz targets judge a file independently of the code they test. False for
// text that is not JSON (the targets judge that apart).
inline bool NamesAKeyTwice(const std::string& text) {
  struct Finder : nlohmann::json_sax<nlohmann::json> {
    std::vector<std::set<std::string>> open;
    bool twice = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
      open.emplace_back();
      return true;
    }
    bool key(string_t& k) override {
      if (!open.back().insert(k).second) twice = true;
      return true;
    }
    bool end_object() override {
      open.pop_back();
      return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  } finder;
  const bool parsed = nlohmann::json::sax_parse(text, &finder);
  return parsed && finder.twice;
}

}  // namespace fuzzing
