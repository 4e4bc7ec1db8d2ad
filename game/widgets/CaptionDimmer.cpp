/*
 * Writes a widget's remembered interactable state into its caption's alpha, late in the frame.
 */
#include "game/widgets/CaptionDimmer.h"

namespace dropshaft {

void CaptionDimmer::LateUpdate() {
  engine::Selectable* w = widget.Get();
  engine::Text* t = caption.Get();
  if (w == nullptr || t == nullptr) return;
  const std::uint64_t version = engine::InteractableFlag::Version();
  // A widget swapped for another is asked again even at an unchanged version.
  if (version != seenVersion_ || seenWidget_ != widget) {
    seenVersion_ = version;
    seenWidget_ = widget;
    dimmed_ = !w->IsInteractable();
  }
  t->color.a = dimmed_ ? disabledAlpha : 1.0f;
}

}  // namespace dropshaft
