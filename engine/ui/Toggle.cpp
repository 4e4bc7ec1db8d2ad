#include "engine/ui/Toggle.h"

#include <vector>

namespace engine {

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group.Get();
  std::vector<Toggle*> members = g != nullptr ? g->Members() : std::vector<Toggle*>{};
  if (!on && g != nullptr && !g->allowSwitchOff) {
    bool anotherOn = false;
    for (const Toggle* t : members) anotherOn = anotherOn || (t != this && t->isOn_);
    if (!anotherOn) return;  // the group keeps one on
  }

  isOn_ = on;
  std::vector<Ref<Toggle>> switchedOff;
  if (on) {
    for (Toggle* t : members) {
      if (t == this || !t->isOn_) continue;
      t->isOn_ = false;
      switchedOff.emplace_back(t);
    }
  }
  if (!notify) return;
  // Every value is settled before the first handler runs, so each handler
  // sees the group as it now is, whatever the others do.
  for (const Ref<Toggle>& t : switchedOff)
    if (Toggle* other = t.Get()) other->onValueChanged.Invoke(false);
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::UpdateVisuals(SelectionState state) {
  Selectable::UpdateVisuals(state);
  if (Graphic* check = graphic.Get()) check->SetTint({1.0f, 1.0f, 1.0f, isOn_ ? 1.0f : 0.0f});
}

}  // namespace engine
