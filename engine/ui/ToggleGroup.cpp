/*
 * Finds a group's toggles by searching the engine on every call, so the group stores no list to
 * update when a toggle changes group.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/Engine.h"
#include "engine/ui/Toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::Members() const {
  std::vector<Toggle*> out;
  for (Toggle* t : GetEngine().FindObjectsOfType<Toggle>())
    if (t->group.Get() == this) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (const Toggle* t : Members())
    if (t->IsOn()) return true;
  return false;
}

}  // namespace engine
