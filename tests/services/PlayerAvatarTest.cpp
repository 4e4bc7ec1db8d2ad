/*
 * Checks the pictures drawn for player ids from two sides. Rendered pixels are read back through
 * small accessors and compared with a fixed set of colours, while the pattern behind them is taken
 * directly as a bit mask of 5 by 5 cells. The same id has to give the same bytes each time, and
 * the empty id has to give a picture too.
 */
#include "services/PlayerAvatar.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>

namespace {

using services::PlayerAvatar;

// Packs a pixel as 0xRRGGBB, so it compares directly with the palette literals; alpha is left out.
// At width 64, pixel (32, 1) starts at byte (64 + 32) * 4 = 384.
std::uint32_t Rgb(const engine::Image& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}
std::uint8_t Alpha(const engine::Image& img, int x, int y) {
  return img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3];
}

TEST(PlayerAvatar, IsARoundedPlateOfTheGamesColours) {
  const std::set<std::uint32_t> palette = {0x2A2A3D, 0x2EC4B6, 0xFF6B6B, 0xFFB627, 0x9B5DE5, 0x3A86FF};
  for (const char* id : {"Ada", "Grace", "x7Kq-2mNp_9vLr3sTw8yZa1b", ""}) {
    const engine::Image img = PlayerAvatar::Generate(id, 64);
    ASSERT_EQ(img.rgba.size(), 64u * 64u * 4u);
    EXPECT_EQ(Alpha(img, 0, 0), 0) << "rounded corners are clear";
    EXPECT_EQ(Alpha(img, 63, 63), 0);
    EXPECT_EQ(Alpha(img, 32, 1), 255) << "the plate reaches the edge";
    std::set<std::uint32_t> opaque;
    // Pixels that are not fully opaque are left out of the colour check.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (Alpha(img, x, y) == 255) opaque.insert(Rgb(img, x, y));
    for (std::uint32_t c : opaque) EXPECT_TRUE(palette.count(c)) << id << ": " << std::hex << c;
    EXPECT_GE(opaque.size(), 2u) << id << ": the plate carries a mosaic";
  }
}

TEST(PlayerAvatar, MosaicIsMirroredAndNeitherEmptyNorFull) {
  for (int i = 0; i < 500; ++i) {
    const unsigned cells = PlayerAvatar::Mosaic("player-" + std::to_string(i));
    EXPECT_GE(std::popcount(cells), 6);
    EXPECT_LE(std::popcount(cells), 17);
    // Bit row * 5 + col is compared with its mirror in the same row: for row 1, bit 5 pairs with
    // bit 9.
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 5; ++col)
        EXPECT_EQ((cells >> (row * 5 + col)) & 1u, (cells >> (row * 5 + 4 - col)) & 1u) << i;
  }
}

TEST(PlayerAvatar, OneIdOnePictureAndIdsRarelyShareOne) {
  EXPECT_EQ(PlayerAvatar::Generate("Ada").rgba, PlayerAvatar::Generate("Ada").rgba);
  std::set<unsigned> mosaics;
  for (int i = 0; i < 200; ++i) mosaics.insert(PlayerAvatar::Mosaic("id" + std::to_string(i)));
  EXPECT_GT(mosaics.size(), 190u) << "ids that differ in one character get different mosaics";
  EXPECT_EQ(PlayerAvatar::Generate("", 2).width, 10) << "tiny sizes are raised to a usable minimum";
}

}  // namespace
