#pragma once

#include "engine/base/Vector3.h"

namespace Velmora {

// Copies of a 3D vector with one component replaced or adjusted; the others are kept.
class Vector3Exts {
 public:
  Vector3Exts() = delete;

  static constexpr engine::Vector3 SetX(engine::Vector3 vector, float x) { return {x, vector.y, vector.z}; }
  static constexpr engine::Vector3 SetY(engine::Vector3 vector, float y) { return {vector.x, y, vector.z}; }
  static constexpr engine::Vector3 SubtractY(engine::Vector3 vector, float y) {
    return {vector.x, vector.y - y, vector.z};
  }
};

}  // namespace Velmora
