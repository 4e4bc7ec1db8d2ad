#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EntityId.h"
#include "engine/base/Vector2.h"

class b2World;
class b2Body;

namespace engine {

class Collider2D;
class Engine;

// The Box2D world of the running scene. Contacts that begin during a step
// are buffered (nothing may be created or destroyed inside Box2D's
// callbacks) and handed to components after the step by Engine.
class PhysicsWorld {
 public:
  static constexpr int kLayerCount = 16;

  struct ContactEvent {
    Collider2D* a;
    Collider2D* b;
    EntityId entityA;
    EntityId entityB;
    Vector2 velocityA;  // body velocities when the contact began
    Vector2 velocityB;
    bool trigger;
  };

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  b2World& World() { return *world_; }
  Vector2 Gravity() const;
  void SetGravity(Vector2 gravity);

  // The layer collision matrix; every pair collides unless switched off.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool GetLayerCollision(int layerA, int layerB) const;
  std::uint16_t CategoryBits(int layer) const;
  std::uint16_t MaskBits(int layer) const;

  // Moves bodies whose entity was moved, steps, writes dynamic bodies back
  // into their transforms and collects the contacts that began.
  void Step(Engine& engine, float dt);
  // The contacts that began since the last call, valid until the next.
  const std::vector<ContactEvent>& TakeEvents();

  // The topmost (last made) collider containing a world point, or null.
  Collider2D* OverlapPoint(Vector2 point) const;

  // Bodies whose position follows an entity: rigidbodies and the own bodies
  // of colliders without one. The entity's id is kept here rather than in
  // the body's user data, which is only pointer-sized (32 bits on wasm32
  // and 32-bit ARM) and cannot hold both halves of an id there.
  void Track(b2Body* body, EntityId entity);
  void Untrack(b2Body* body);
  // Filter bits changed for a layer: refresh every fixture.
  void RefreshFilters();

  // Replaces the Box2D world by a new one with the same gravity and layer
  // matrix, when no body is left in it (a scene load, after the old scene's
  // entities went). Box2D's pools and proxy ids remember every body a world
  // ever had, and they decide the order of contacts; a fresh world makes a
  // scene's physics depend on the scene alone. False, and nothing changes,
  // while a body remains.
  bool StartAfresh();

 private:
  class Listener;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  struct TrackedBody {
    b2Body* body;
    EntityId entity;
    // The transform version last copied into a static root body; such a
    // body is left alone until its entity's transform changes.
    unsigned syncedVersion;
    // Box2D's type, fixed when the body was made: static bodies never move
    // in a step, so nothing is copied back from them.
    bool staticBody;
    bool synced;
    // Synced, and left out of the steps until its transform reports a change.
    bool asleep;
  };
  std::vector<TrackedBody> tracked_;
  // The places in tracked_ of the bodies awake, ascending: a step walks
  // these and not the sleeping platforms of the whole shaft.
  std::vector<std::size_t> awake_;
  void Wake(std::size_t index);
  // The tracked bodies that are not static, in the same order: those a step
  // may move, whose positions are copied back after it.
  struct MovingBody {
    b2Body* body;
    EntityId entity;
  };
  std::vector<MovingBody> moving_;
  std::vector<EntityId> changed_;  // the watched transforms that changed, taken each step
  std::vector<ContactEvent> taken_;  // what TakeEvents handed out last
  std::array<std::uint16_t, kLayerCount> masks_{};
};

}  // namespace engine
