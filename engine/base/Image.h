#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Pixels in memory, 8-bit RGBA, rows top to bottom. The render layer turns
// one into a texture; clients that produce pictures (an avatar) hand these out.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  bool Empty() const { return width <= 0 || height <= 0; }
};

}  // namespace engine
