#include "engine/physics/PhysicsSystem.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"

namespace engine {

void PhysicsSystem::FixedStep(Engine& engine, float step) {
  // Layers changed since the last step reach the collision filters once,
  // however many entities changed.
  if (engine.LayerChanges() != layerChangesSeen_) {
    layerChangesSeen_ = engine.LayerChanges();
    world_.RefreshFilters();
  }
  world_.Step(engine, step);
  DispatchContacts(engine);
}

void PhysicsSystem::DispatchContacts(Engine& engine) {
  // Handlers may make and destroy bodies, never step: the list stays as it is.
  const auto& events = world_.TakeEvents();
  for (const auto& ev : events) {
    // A handler earlier in this batch may have destroyed either side.
    auto bothAlive = [&] { return engine.IsAlive(ev.entityA) && engine.IsAlive(ev.entityB); };
    if (!bothAlive()) continue;
    if (ev.trigger) {
      engine.Deliver(ev.entityA, "OnTriggerEnter2D", [&](Component& c) { c.OnTriggerEnter2D(*ev.b); });
      if (!bothAlive()) continue;
      engine.Deliver(ev.entityB, "OnTriggerEnter2D", [&](Component& c) { c.OnTriggerEnter2D(*ev.a); });
      continue;
    }
    const Collision2D forA{ev.b, ev.a, engine.Find(ev.entityB), ev.b->AttachedRigidbody(), ev.velocityB - ev.velocityA};
    engine.Deliver(ev.entityA, "OnCollisionEnter2D", [&](Component& c) { c.OnCollisionEnter2D(forA); });
    if (!bothAlive()) continue;
    const Collision2D forB{ev.a, ev.b, engine.Find(ev.entityA), ev.a->AttachedRigidbody(), ev.velocityA - ev.velocityB};
    engine.Deliver(ev.entityB, "OnCollisionEnter2D", [&](Component& c) { c.OnCollisionEnter2D(forB); });
  }
}

}  // namespace engine
