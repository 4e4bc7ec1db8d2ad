#pragma once

#include <deque>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/core/Component.h"

namespace engine {

struct TrailRendererDef {
  // Seconds of game time a point of the trail lasts.
  float time = 0.25f;
  // World units across at the head (the entity) and at the tail.
  float startWidth = 0.4f;
  float endWidth = 0.0f;
  // The head's colour; the alpha falls to 0 along the trail.
  Color color{1, 1, 1, 0.4f};
  int sortingOrder = 0;
};

// A fading streak behind a moving entity, drawn at the High quality level
// only. It remembers where its entity was after each frame's updates
// (scaled time, so a paused game freezes it) at every quality level, so
// switching to High shows a whole trail at once; it touches nothing that
// play depends on.
class TrailRenderer final : public Component {
 public:
  // Its points are only ever drawn.
  static constexpr bool kDrawingOnly = true;
  struct Point {
    Vector2 position;
    double time = 0.0;
  };

  explicit TrailRenderer(TrailRendererDef def = {}) : def_(def) {}

  void LateUpdate() override;

  const TrailRendererDef& Def() const { return def_; }
  int SortingOrder() const { return def_.sortingOrder; }
  // Oldest first; each no older than `time` at the last LateUpdate.
  const std::deque<Point>& Points() const { return points_; }
  // Game time of the last LateUpdate.
  double Now() const { return now_; }

 private:
  TrailRendererDef def_;
  std::deque<Point> points_;
  double now_ = 0.0;
};

}  // namespace engine
