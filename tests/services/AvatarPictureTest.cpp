/*
 * Checks pictures generated from a name: an opaque disc on a transparent square, painted in two
 * colours, with the same pixels for the same name. The tests read the RGBA bytes directly, four
 * per pixel, row after row.
 */
#include "services/AvatarPicture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using services::AvatarPicture;

// The cast makes the sum a size_t. In a 64-wide image the alpha of pixel (32, 2) sits at (2 * 64 +
// 32) * 4 + 3 = 643.
std::uint8_t Alpha(const engine::Image& img, int x, int y) {
  return img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3];
}

TEST(AvatarPicture, IsAnOpaqueDiscOnATransparentSquare) {
  const engine::Image img = AvatarPicture::Generate("Ada", 64);
  ASSERT_EQ(img.width, 64);
  ASSERT_EQ(img.height, 64);
  ASSERT_EQ(img.rgba.size(), 64u * 64u * 4u);
  EXPECT_EQ(Alpha(img, 0, 0), 0);
  EXPECT_EQ(Alpha(img, 63, 63), 0);
  EXPECT_EQ(Alpha(img, 32, 32), 255);
  EXPECT_EQ(Alpha(img, 32, 2), 255) << "the disc reaches the edge";
}

TEST(AvatarPicture, CarriesAPatternOfTwoColours) {
  for (const char* name : {"Ada", "Grace", "Linus", "Margaret", "Alan", "Barbara"}) {
    const engine::Image img = AvatarPicture::Generate(name, 64);
    std::set<std::uint32_t> colours;
    // Only fully opaque pixels count, so a blended rim would not add colours to the set.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
      if (img.rgba[i + 3] == 255) colours.insert(img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2]);
    EXPECT_EQ(colours.size(), 2u) << name;
  }
}

TEST(AvatarPicture, IsTheSameForOneNameAndDiffersBetweenNames) {
  EXPECT_EQ(AvatarPicture::Generate("Ada").rgba, AvatarPicture::Generate("Ada").rgba);
  EXPECT_NE(AvatarPicture::Generate("Ada").rgba, AvatarPicture::Generate("Grace").rgba);
  EXPECT_EQ(AvatarPicture::Generate("", 2).width, 8) << "tiny sizes are raised to a usable minimum";
}

}  // namespace
