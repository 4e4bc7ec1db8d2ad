#pragma once

namespace engine {

// What the painters spend on a frame, from the application's quality level
// (index 0, 1, 2). Low: flat shapes with hard pixel edges and every second
// particle, the cheapest frame. Medium: anti-aliased edges and every
// particle. High: Medium, plus the effects that make the world look deep:
// the camera's background gradient, glows and trails.
enum class RenderQuality { Low = 0, Medium = 1, High = 2 };

// The level for an application quality index; indices past either end take
// the nearest level.
constexpr RenderQuality RenderQualityFromIndex(int index) {
  return index <= 0 ? RenderQuality::Low : index == 1 ? RenderQuality::Medium : RenderQuality::High;
}

}  // namespace engine
