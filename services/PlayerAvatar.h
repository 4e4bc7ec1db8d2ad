#pragma once

#include <string_view>

#include "engine/base/Image.h"

namespace services {

// The local game service's profile picture: a dark rounded plate carrying a
// mirrored 5 x 5 mosaic in two of the game's accent colours. Everything in
// it (which cells are lit, which two colours) follows from the player's id,
// so one player always gets the same picture and two players rarely share
// one. Pure: no generator, no clock, the same bytes on every platform.
class PlayerAvatar {
 public:
  static constexpr int DefaultSize = 96;
  static constexpr int Cells = 5;
  // A `size` x `size` RGBA picture (size at least 10) for `playerId`.
  static engine::Image Generate(std::string_view playerId, int size = DefaultSize);
  // The lit cells, row by row (bit row * Cells + column); mirrored left to
  // right, with between 6 and 17 of the 25 cells lit.
  static unsigned Mosaic(std::string_view playerId);
};

}  // namespace services
