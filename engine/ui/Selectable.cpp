/*
 * Decides whether a widget reacts to the pointer and tints its graphic to match its state. Both
 * the tint and TargetImage go through ResolvedTargetGraphic, so they refer to the same graphic.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Entity.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"

namespace engine {

bool Selectable::IsInteractable() const {
  // The walk up the parents comes last, so a widget that is switched off skips it.
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetEntity());
}

Graphic* Selectable::ResolvedTargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetEntity().GetComponent<Graphic>();
}

// Null when there is no graphic or it is another kind, such as a text.
UiImage* Selectable::TargetImage() const { return dynamic_cast<UiImage*>(ResolvedTargetGraphic()); }

void Selectable::UpdateVisuals(SelectionState state) {
  Graphic* g = ResolvedTargetGraphic();
  if (g == nullptr) return;
  switch (state) {
    case SelectionState::Normal: g->SetTint(colors.normalColor); break;
    case SelectionState::Highlighted: g->SetTint(colors.highlightedColor); break;
    case SelectionState::Pressed: g->SetTint(colors.pressedColor); break;
    case SelectionState::Disabled: g->SetTint(colors.disabledColor); break;
  }
}

}  // namespace engine
