#pragma once

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Painter;

// Something a canvas draws in its element's rectangle: an image or a text.
// It is drawn in `color`, times the tint its button or toggle gives it, times
// the alpha of the canvas groups above it.
class Graphic : public Component {
 public:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // Whether it catches the pointer: the topmost raycast target under the
  // pointer takes the press, and what lies beneath gets nothing.
  bool raycastTarget = true;

  // The tint of the widget that uses this graphic (its colour-block colour,
  // a checkmark's visibility); white while nothing tints it.
  Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  // The colour it is drawn in under canvas groups of alpha `alpha`.
  Color DrawColor(float alpha) const;

  // Draws into `layout` with the canvas groups' `alpha`. Render phase only.
  virtual void Draw(Painter& painter, const UiLayout& layout, float alpha) const = 0;

 private:
  Color tint_{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
