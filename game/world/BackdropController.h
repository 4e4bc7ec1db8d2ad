#pragma once

#include "engine/core/Component.h"

namespace dropshaft {

// Tints the bottom of the shaft's background (drawn at the High quality
// level) with the platforms' colour, so the depth glows in the colour of
// the rows and follows each colour fade, and glows more in each depth
// band down (ShaftDepth), up to the fifth. Sits on the camera; reads the
// level generator's painted colour every frame, and does nothing without
// one.
class BackdropController : public engine::Component {
 public:
  // The background's colour only shapes the picture.
  static constexpr bool kDrawingOnly = true;
  // ---- scene values ----
  // How far the bottom of the view leans towards the platforms' colour (0 to 1).
  float strength = 0.2f;
  // Added for each depth band below the first.
  float bandStrength = 0.05f;

  void LateUpdate() override;
};

}  // namespace dropshaft
