#pragma once

#include "engine/base/Vector2.h"

namespace dropshaft {

// A world rectangle: minimum corner inclusive, maximum corner exclusive.
struct ViewRect {
  float xMin = 0.0f;
  float yMin = 0.0f;
  float xMax = 0.0f;
  float yMax = 0.0f;

  bool Contains(engine::Vector2 p) const { return p.x >= xMin && p.x < xMax && p.y >= yMin && p.y < yMax; }
};

}  // namespace dropshaft
