/*
 * Scales the reference area to the screen and converts pointer positions back into it. RootLayout
 * takes its scale from ScaleFactor, and ScreenToCanvasPoint inverts RootLayout, so drawing and
 * pointer input agree. The screen size is read on each call, so a resize needs no notification.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

float Canvas::ScaleFactor() const {
  const Engine& engine = GetEngine();
  // Guards the divisions below; an unusable reference size counts as unscaled.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  return std::min(static_cast<float>(engine.ScreenWidth()) / referenceResolution.x,
                  static_cast<float>(engine.ScreenHeight()) / referenceResolution.y);
}

UiLayout Canvas::RootLayout() const {
  const float screenW = static_cast<float>(GetEngine().ScreenWidth());
  const float screenH = static_cast<float>(GetEngine().ScreenHeight());
  const float scale = ScaleFactor();
  UiLayout layout;
  layout.scale = {scale, scale};
  if (expandToScreen) {
    layout.rect = RectF{0.0f, 0.0f, screenW, screenH};
  } else {
    const float w = referenceResolution.x * scale;
    const float h = referenceResolution.y * scale;
    // Half the spare space goes on each side: 1080 x 1920 on a 1080 x 2400 screen has scale 1 and
    // y = 240.
    layout.rect = RectF{(screenW - w) * 0.5f, (screenH - h) * 0.5f, w, h};
  }
  return layout;
}

Vector2 Canvas::ScreenToCanvasPoint(Vector2 pointer) const {
  const UiLayout root = RootLayout();
  // Flips the pointer to y down, to match the root rectangle.
  const float screenY = static_cast<float>(GetEngine().ScreenHeight()) - pointer.y;
  return {(pointer.x - root.rect.x) / root.scale.x, (root.rect.y + root.rect.h - screenY) / root.scale.y};
}

bool Canvas::IsRoot() const {
  const Engine& engine = GetEngine();
  // Starts at the parent, so the entity's own Canvas does not count.
  for (const Entity* e = engine.Find(GetEntity().GetTransform().Parent()); e != nullptr;
       e = engine.Find(e->GetTransform().Parent())) {
    if (e->GetComponent<Canvas>() != nullptr) return false;
  }
  return true;
}

}  // namespace engine
