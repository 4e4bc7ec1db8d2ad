#include "services/PlayerAvatar.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace services {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// The game's colours (its menus and widgets use the same): the plate is the
// panel-edge colour, so it stands apart from a dark badge; the mosaic two of
// the bright accents.
constexpr Rgb kPlate{0x2A, 0x2A, 0x3D};
constexpr std::array<Rgb, 5> kAccents{{
    {0x2E, 0xC4, 0xB6},  // teal
    {0xFF, 0x6B, 0x6B},  // coral
    {0xFF, 0xB6, 0x27},  // amber
    {0x9B, 0x5D, 0xE5},  // violet
    {0x3A, 0x86, 0xFF},  // sky
}};

// FNV-1a over the id, then a finishing mix so that ids differing in their
// last byte still differ in every bit.
std::uint64_t IdHash(std::string_view id) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : id) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

// Fifteen bits (three columns of five rows) mirrored into the 25 cells.
unsigned MirroredCells(std::uint64_t bits) {
  unsigned cells = 0;
  for (int row = 0; row < PlayerAvatar::Cells; ++row)
    for (int col = 0; col < 3; ++col) {
      if (((bits >> (row * 3 + col)) & 1u) == 0) continue;
      cells |= 1u << (row * PlayerAvatar::Cells + col);
      cells |= 1u << (row * PlayerAvatar::Cells + (PlayerAvatar::Cells - 1 - col));
    }
  return cells;
}

bool Lit(unsigned cells, int row, int col) { return ((cells >> (row * PlayerAvatar::Cells + col)) & 1u) != 0; }

// Coverage of a pixel centre by a rounded square of half-width `half` and
// corner radius `radius` centred on 0, with one pixel of soft edge.
float RoundedSquare(float x, float y, float half, float radius) {
  const float qx = std::max(std::abs(x) - (half - radius), 0.0f);
  const float qy = std::max(std::abs(y) - (half - radius), 0.0f);
  const float outside = std::sqrt(qx * qx + qy * qy) - radius;
  return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

}  // namespace

unsigned PlayerAvatar::Mosaic(std::string_view playerId) {
  std::uint64_t h = IdHash(playerId);
  // Too few lit cells reads as an empty plate, too many as a block: take the
  // next fifteen bits of the hash until the count is pleasant (a fixed
  // pattern if, very rarely, none is).
  for (int shift = 0; shift + 15 <= 48; shift += 15) {
    const unsigned cells = MirroredCells(h >> shift);
    const int lit = std::popcount(cells);
    if (lit >= 6 && lit <= 17) return cells;
  }
  return MirroredCells(0b010'101'010'101'010);
}

engine::Image PlayerAvatar::Generate(std::string_view playerId, int size) {
  size = std::max(size, 10);
  const std::uint64_t h = IdHash(playerId);
  const unsigned cells = Mosaic(playerId);
  const std::size_t first = static_cast<std::size_t>((h >> 48) % kAccents.size());
  // The second colour is always another accent than the first.
  const std::size_t second = (first + 1 + static_cast<std::size_t>((h >> 56) % (kAccents.size() - 1))) % kAccents.size();
  const Rgb main = kAccents[first];
  const Rgb spine = kAccents[second];

  engine::Image image;
  image.width = size;
  image.height = size;
  image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  const float s = static_cast<float>(size);
  const float half = s / 2.0f;
  // The mosaic fills the middle 70 % of the plate, with a small gap between cells.
  const float grid = s * 0.70f;
  const float origin = (s - grid) / 2.0f;
  const float cell = grid / static_cast<float>(Cells);
  const float gap = std::max(1.0f, cell * 0.08f);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      const float x = static_cast<float>(px) + 0.5f;
      const float y = static_cast<float>(py) + 0.5f;
      const float plate = RoundedSquare(x - half, y - half, half, s * 0.22f);
      if (plate <= 0.0f) continue;
      Rgb c = kPlate;
      const float gx = (x - origin) / cell;
      const float gy = (y - origin) / cell;
      if (gx >= 0.0f && gy >= 0.0f && gx < Cells && gy < Cells) {
        const int col = static_cast<int>(gx);
        const int row = static_cast<int>(gy);
        const float inX = (gx - static_cast<float>(col)) * cell;
        const float inY = (gy - static_cast<float>(row)) * cell;
        const bool inGap = inX < gap / 2 || inY < gap / 2 || inX > cell - gap / 2 || inY > cell - gap / 2;
        if (!inGap && Lit(cells, row, col)) c = col == Cells / 2 ? spine : main;
      }
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = static_cast<std::uint8_t>(std::lround(plate * 255.0f));
    }
  }
  return image;
}

}  // namespace services
