/*
 * Climbs from the entity through its transform parents, stopping at the first enabled group that
 * is not interactable; without groups, interaction is allowed.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Engine.h"

namespace engine {

bool GroupsAllowInteraction(const Entity& entity) {
  const Engine& engine = entity.GetEngine();
  for (const Entity* e = &entity; e != nullptr; e = engine.Find(e->GetTransform().Parent())) {
    for (const CanvasGroup* group : e->GetComponents<CanvasGroup>())
      if (group->Enabled() && !group->interactable) return false;
  }
  return true;
}

}  // namespace engine
