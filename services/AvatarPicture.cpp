#include "services/AvatarPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Color.h"

namespace services {
namespace {

// FNV-1a: a stable spread of the name's bytes, the same on every platform.
std::uint32_t NameHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Hue, saturation and value in [0, 1] to an opaque colour.
engine::Color FromHsv(float h, float s, float v) {
  const auto channel = [&](float n) {
    const float k = std::fmod(n + h * 6.0f, 6.0f);
    return v - v * s * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
  };
  return {channel(5.0f), channel(3.0f), channel(1.0f), 1.0f};
}

enum class Pattern { Ring, Stripes, Quarters, Dots };

// Whether a point of the unit disc (centre 0, radius 1) shows the second colour.
bool InPattern(Pattern p, float x, float y, std::uint32_t h) {
  switch (p) {
    case Pattern::Ring: {
      const float r = std::sqrt(x * x + y * y);
      return r > 0.45f && r < 0.7f;
    }
    case Pattern::Stripes:
      return static_cast<int>(std::floor((x + y + 4.0f) * 2.5f)) % 2 == 0;
    case Pattern::Quarters:
      return (x < 0) != (y < 0);
    case Pattern::Dots: {
      const float cx = x * 2.0f - std::round(x * 2.0f);
      const float cy = y * 2.0f - std::round(y * 2.0f);
      return cx * cx + cy * cy < 0.12f + static_cast<float>((h >> 20) & 3) * 0.02f;
    }
  }
  return false;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

engine::Image AvatarPicture::Generate(std::string_view playerName, int size) {
  size = std::max(size, 8);
  const std::uint32_t h = NameHash(playerName);
  const float hue = static_cast<float>(h & 0xFFFF) / 65536.0f;
  const engine::Color base = FromHsv(hue, 0.55f, 0.85f);
  const engine::Color accent = FromHsv(std::fmod(hue + 0.5f, 1.0f), 0.45f, 0.98f);
  const auto pattern = static_cast<Pattern>((h >> 16) & 3);

  engine::Image image;
  image.width = size;
  image.height = size;
  image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  const float half = static_cast<float>(size) / 2.0f;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Pixel centre in disc units; y up, as the picture is seen.
      const float x = (static_cast<float>(px) + 0.5f - half) / half;
      const float y = (half - static_cast<float>(py) - 0.5f) / half;
      const float r = std::sqrt(x * x + y * y);
      // One pixel of soft edge, so the disc is not jagged.
      const float coverage = std::clamp((1.0f - r) * half + 0.5f, 0.0f, 1.0f);
      if (coverage <= 0.0f) continue;
      const engine::Color c = InPattern(pattern, x, y, h) ? accent : base;
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      p[3] = Byte(coverage);
    }
  }
  return image;
}

}  // namespace services
