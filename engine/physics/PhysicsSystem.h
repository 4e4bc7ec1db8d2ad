#pragma once

#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Physics in the frame: in every fixed step, after the components'
// FixedUpdate, one step of the world, then the contacts and triggers that
// began in it, handed to both entities' components (OnCollisionEnter2D,
// OnTriggerEnter2D). Handlers may create and destroy physics objects: the
// world is not stepping then, and a side destroyed by an earlier handler of
// the same batch hears nothing more.
class PhysicsSystem final : public FrameHook {
 public:
  PhysicsSystem() = default;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  PhysicsWorld& World() { return world_; }

  void FixedStep(Engine& engine, float step) override;
  // A new scene gets a world of its own (see PhysicsWorld::StartAfresh).
  void BetweenScenes(Engine&) override { world_.StartAfresh(); }

 private:
  void DispatchContacts(Engine& engine);

  PhysicsWorld world_;
  std::uint64_t layerChangesSeen_ = 0;
};

}  // namespace engine
