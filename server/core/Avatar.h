#pragma once

#include <string>
#include <string_view>

namespace server {

// An account's picture: the game's own generated avatar (a disc whose
// colours and pattern follow from the account id), as a PNG file.
class Avatar {
 public:
  static constexpr int Size = 96;
  static std::string Png(std::string_view accountId);
};

}  // namespace server
