#pragma once

#include <stdexcept>
#include <string>

namespace Velmora {

// Input text that is not in the form it claims: malformed Base64, bytes that
// are not UTF-16LE text, a string that is not UTF-8.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora
