#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// An on/off widget: a click flips it (while interactable). In a group,
// turning it on turns the group's other toggles off.
class Toggle : public Selectable {
 public:
  // Raised with the new value for every toggle whose value changed, after
  // all of a change's toggles (this one and those its group turned off) hold
  // their new values: first those turned off, then this one.
  UiEvent<bool> onValueChanged;
  // The checkmark: drawn while the toggle is on, hidden while it is off.
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  // The same change, group rules included, without raising onValueChanged.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  void OnPointerClick() override;
  void UpdateVisuals(SelectionState state) override;

 private:
  void Set(bool on, bool notify);
  bool isOn_ = false;
};

}  // namespace engine
