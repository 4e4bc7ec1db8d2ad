/*
 * Turns pointer input into clicks on entities: a press remembers the id of the entity it hits, and
 * a release delivers the click if it hits that same entity.
 */
#include "engine/render/PointerPicking.h"

#include <utility>

#include "engine/input/InputState.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace engine {

void PointerPicking::PickPointer(Engine& engine) {
  const InputState& input = engine.Input();
  if (input.pointerConsumed) {
    pressed_ = {};
    return;
  }
  if (!input.pointerDown && !input.pointerUp) return;
  Camera* camera = Camera::MainOf(engine);
  Collider2D* hit =
      camera != nullptr ? engine.Physics().OverlapPoint(camera->ScreenToWorldPoint(input.pointerPosition)) : nullptr;
  // Handled before the release, so a press and release in one frame still click. A press on empty
  // space stores no id.
  if (input.pointerDown) pressed_ = hit != nullptr ? hit->Id() : EntityId{};
  if (!input.pointerUp) return;
  const EntityId pressed = std::exchange(pressed_, {});
  if (hit == nullptr || pressed.IsNone() || hit->Id() != pressed) return;
  engine.Deliver(pressed, "OnMouseUpAsButton", [](Component& c) { c.OnMouseUpAsButton(); });
}

}  // namespace engine
