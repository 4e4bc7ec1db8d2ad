#pragma once

namespace engine {

// Distances in from each edge of a rectangle, in pixels.
struct Insets {
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  bool operator==(const Insets&) const = default;
};

}  // namespace engine
