#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace dropshaft {

// Marks the depth the shaft has reached: at every band's top (ShaftDepth,
// 50, 100, 150 ... units down) a faint line across the shaft, with the depth
// written over its left end ("50 M"), scrolling with the rows. The line is a
// world sprite made at Start, under the platforms; the words are a text of
// the game's canvas that is moved to where the line is on the screen.
// Drawing only: it reads the camera and never touches play.
class DepthMarker : public engine::Component {
 public:
  // Its label takes no pointer.
  static constexpr bool kDrawingOnly = true;
  // ---- scene values ----
  engine::Ref<engine::Text> label{};
  int sortingOrder = -5;
  engine::Color lineColour{1.0f, 1.0f, 1.0f, 0.22f};
  float lineThickness = 0.04f;

  // The depth marked nearest to a camera depth (0 near the top: none).
  static int MarkNear(float depth);

  void Start() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::SpriteRenderer> line_{};
  int shown_ = -1;
};

}  // namespace dropshaft
