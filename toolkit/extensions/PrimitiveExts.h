#pragma once

namespace Velmora {

// Numeric helpers on plain floats. Pure; callable from any thread.
class PrimitiveExts {
 public:
  PrimitiveExts() = delete;

  // Maps `value` linearly from [from1, to1] onto [from2, to2]. With `clamp`
  // the result is held between from2 (as the lower bound) and to2 (as the
  // upper bound), taken as given: a descending target interval is not
  // reordered, so it clamps every result to one of its ends. A zero-width
  // source interval gives a non-finite result, returned as is when the clamp
  // does not catch it.
  static constexpr float Remap(float value, float from1, float to1, float from2, float to2, bool clamp = true) {
    const float r = from2 + ((value - from1) / (to1 - from1)) * (to2 - from2);
    if (!clamp) return r;
    if (r < from2) return from2;
    if (r > to2) return to2;
    return r;
  }
};

}  // namespace Velmora
