#pragma once

#include <algorithm>

namespace engine {

// A colour of four floats in [0, 1].
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  // Builds an opaque colour from 0xRRGGBB.
  static constexpr Color FromHex(unsigned rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
  }

  // Component-wise linear mix; t is clamped to [0, 1].
  static constexpr Color Lerp(Color from, Color to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
  }

  // The engine's colour equality: near-equal colours compare equal, so that a
  // fade that ends a rounding error short of its target still "is" the target.
  constexpr bool operator==(const Color& o) const {
    const float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
  }
};

}  // namespace engine
