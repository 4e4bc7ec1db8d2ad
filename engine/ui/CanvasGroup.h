#pragma once

#include "engine/core/Component.h"
#include "engine/ui/InteractableFlag.h"

namespace engine {

class Entity;

// Settings for a whole branch of a canvas: everything on its entity and
// below. Groups nest: alphas multiply, and one group that is not
// interactable (or does not block raycasts) is enough to switch that off for
// everything below it. A disabled group has no effect.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  // Off: buttons, toggles and sliders below ignore the pointer (they still
  // catch it, so nothing beneath them gets it either).
  InteractableFlag interactable = true;
  // Off: the graphics below let the pointer through to what lies beneath.
  bool blocksRaycasts = true;

  void OnEnable() override { InteractableFlag::NoteChange(); }
  void OnDisable() override { InteractableFlag::NoteChange(); }
};

// Whether every enabled canvas group on `entity` and above it is interactable.
bool GroupsAllowInteraction(const Entity& entity);

}  // namespace engine
