#include "game/scenes/CaptionDimmer.h"

namespace dropshaft::scenes {

// Runs every frame, so a widget that is switched on again regains full alpha.
void CaptionDimmer::LateUpdate() {
  engine::Selectable* w = widget.Get();
  engine::Text* t = caption.Get();
  if (w == nullptr || t == nullptr) return;
  t->color.a = w->IsInteractable() ? 1.0f : disabledAlpha;
}

}  // namespace dropshaft::scenes
