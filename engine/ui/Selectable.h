#pragma once

#include "engine/core/Ref.h"
#include "engine/base/Vector2.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InteractableFlag.h"

namespace engine {

class UiImage;

// How a widget looks now; each selects a colour of its ColorBlock.
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// The base of the widgets that take the pointer: Button, Toggle, Slider.
// A press lands on the topmost raycast target under the pointer and goes to
// the nearest Selectable on that graphic's entity or above it.
class Selectable : public Component {
 public:
  InteractableFlag interactable = true;
  ColorBlock colors;
  // The graphic the colour block tints; while none is set, the graphic on
  // this widget's own entity.
  Ref<Graphic> targetGraphic;

  // Interactable, enabled, on an active entity, and no canvas group on the
  // entity or above it is switched to non-interactable. Whenever this may
  // have changed, InteractableFlag::Version has grown.
  bool IsInteractable() const;

  void OnEnable() override { InteractableFlag::NoteChange(); }
  void OnDisable() override { InteractableFlag::NoteChange(); }
  // The tinted graphic, if it is a UiImage (a button's image).
  UiImage* TargetImage() const;
  Graphic* ResolvedTargetGraphic() const;

  // Pointer calls from the UiSystem, made after its hit test. `point` is in
  // screen pixels, y down. Each widget checks IsInteractable itself.
  virtual void OnPointerDown(Vector2 /*point*/) {}
  virtual void OnDrag(Vector2 /*point*/) {}
  // A press and a release both on this widget.
  virtual void OnPointerClick() {}

  // Sets the target graphic's tint for `state`; widgets with more parts
  // (a checkmark, a slider's fill) place them too. Called by the UiSystem
  // each frame.
  virtual void UpdateVisuals(SelectionState state);
  // Whether UpdateVisuals places parts the pointer can hit (a slider's fill
  // and handle) besides tinting, which only shows in a drawn frame: an
  // engine that draws none updates only such widgets.
  virtual bool PlacesParts() const { return false; }
};

}  // namespace engine
