#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora {

// Base64 in the standard alphabet with "=" padding and no line breaks, the
// form in which encrypted values and hashes are kept in text stores. Any
// thread.
class Base64 {
 public:
  Base64() = delete;

  static std::string Encode(std::span<const std::uint8_t> bytes);

  // The bytes of `text`. Throws FormatError unless the text is whole groups
  // of four alphabet characters, with "=" only as the one or two last
  // characters; whitespace and line breaks are refused too. Only the
  // canonical text is taken: unused bits of the last character before "="
  // must be zero, so Decode(t) succeeds exactly when Encode gives t back.
  static std::vector<std::uint8_t> Decode(std::string_view text);
};

}  // namespace Velmora
