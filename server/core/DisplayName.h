#pragma once

#include <string>
#include <string_view>

#include "server/core/Error.h"

namespace server {

// A player's display name: UTF-8 in Unicode's composed form (NFC), spaces
// at either end trimmed, 1 to 20 characters (code points), every one of them
// printable: no control, format (except the joiner that emoji sequences
// use), private-use, unassigned or line-separator character, so no name can
// turn the text after it around (bidirectional overrides) or hide itself.
class DisplayName {
 public:
  static constexpr int MaxLength = 20;
  // The name as kept, or InvalidName with the rule it breaks.
  static Result<std::string> Normalize(std::string_view utf8);
};

}  // namespace server
