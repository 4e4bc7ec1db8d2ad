#pragma once

#include "engine/base/Vector2.h"

namespace Velmora {

// Copies of a 2D vector with its x replaced or adjusted; y is kept.
class Vector2Exts {
 public:
  Vector2Exts() = delete;

  static constexpr engine::Vector2 SetX(engine::Vector2 vector, float x) { return {x, vector.y}; }
  static constexpr engine::Vector2 AddX(engine::Vector2 vector, float x) { return {vector.x + x, vector.y}; }
  static constexpr engine::Vector2 MultiplyX(engine::Vector2 vector, float x) { return {vector.x * x, vector.y}; }
};

}  // namespace Velmora
