#pragma once

#include "engine/core/Component.h"
#include "engine/base/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The root of a UI tree. Its elements are laid out in reference pixels
// (1080 x 1920 unless told otherwise) and the whole is scaled to the screen
// by min(screen width / reference width, screen height / reference height),
// so it fits without distortion, and centred. The entity's children, and
// theirs, are the canvas's elements; a Canvas below another canvas is just
// an element of the outer one.
class Canvas : public Component {
 public:
  Vector2 referenceResolution{1080.0f, 1920.0f};
  // Canvases draw in ascending order (creation order among equals); the
  // pointer goes to the topmost first.
  int sortingOrder = 0;
  // Off: the root rectangle is the scaled reference area, centred, with bars
  // left free where the screen's shape differs. On: the root rectangle grows
  // to cover the whole screen at the same scale, so stretched elements (a
  // full-screen fade) reach every edge.
  bool expandToScreen = false;

  // Screen pixels per reference pixel.
  float ScaleFactor() const;
  // The root rectangle on the screen (pixels, y down) and the scale.
  UiLayout RootLayout() const;
  // A pointer position (pixels, origin bottom left, y up) in this canvas's
  // reference pixels (origin at the root rectangle's bottom left, y up).
  Vector2 ScreenToCanvasPoint(Vector2 pointer) const;
  // No entity above this one carries a Canvas.
  bool IsRoot() const;
};

}  // namespace engine
