#pragma once

#include <string>
#include <string_view>

namespace engine {

// UTF-8 checks for text that goes into JSON files, which can hold nothing else.
class Utf8Text {
 public:
  // Whether `text` is well-formed UTF-8: no overlong forms, no surrogates,
  // nothing above U+10FFFF, no cut-off sequences.
  static bool IsValid(std::string_view text);
  // `text` with every byte that is not part of a well-formed sequence replaced
  // by U+FFFD; well-formed text comes back unchanged.
  static std::string Repaired(std::string_view text);
};

}  // namespace engine
