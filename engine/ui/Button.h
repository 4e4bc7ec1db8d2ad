#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A clickable widget: a press and a release on it raise onClick, while it
// is interactable (see Selectable::IsInteractable; a disabled Button
// component ignores clicks too).
class Button : public Selectable {
 public:
  UiEvent<> onClick;

  void OnPointerClick() override;
};

}  // namespace engine
