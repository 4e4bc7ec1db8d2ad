#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"

namespace dropshaft {

// The shaft's air: faint motes behind the platforms that drift up the view
// more slowly than the rows (parallax, a quarter of the scroll), tinted by
// the platforms' colour. There are none in the first depth band (the first
// stretch of a run stays plain); each band down adds more and makes them a
// little larger and brighter (ShaftDepth). Their places come from a fixed
// hash of their number, never from a generator play uses, and they are
// only drawn: a seeded run plays the same with or without them. With less
// motion (Comfort) there are none. Sits on the camera's view; reads the
// scroll (InGameCameraController) and the painted colour (LevelGenerator).
class ShaftScenery : public engine::Component {
 public:
  static constexpr bool kDrawingOnly = true;
  // ---- scene values ----
  int moteCount = 28;
  // Drawn under everything of the world (platforms are at 0).
  int sortingOrder = -10;
  // How much of the scroll the motes follow.
  float parallax = 0.25f;

  // Motes shown in a band, and the band now (for tests and tools).
  static int MotesInBand(int band);
  int VisibleMotes() const { return visible_; }

  void Start() override;
  void LateUpdate() override;

 private:
  struct Mote {
    engine::Ref<engine::SpriteRenderer> sprite;
    float x;      // 0..1 across the view
    float y;      // 0..1 up the view, before the drift
    float size;   // world units
    float alpha;  // of the tint
  };
  std::vector<Mote> motes_;
  int visible_ = -1;
};

}  // namespace dropshaft
