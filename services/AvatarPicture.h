#pragma once

#include <string_view>

#include "engine/base/Image.h"

namespace services {

// The local game service's stand-in for a profile picture: a coloured disc
// on a transparent square, with a simple pattern, colour and pattern both
// derived from the player's name so a player always gets the same picture.
// The screens may draw the player's initial over it.
class AvatarPicture {
 public:
  static constexpr int DefaultSize = 96;
  // A `size` x `size` RGBA picture (size at least 8) for `playerName`.
  static engine::Image Generate(std::string_view playerName, int size = DefaultSize);
};

}  // namespace services
