#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/EntityId.h"
#include "engine/base/Vector3.h"

namespace engine {

class Entity;

// Position and scale of an entity, relative to its parent. There is no
// rotation: nothing in a 2D shaft turns. A child's world values come from
// its parent chain. They are kept from one read to the next while neither
// the transform itself nor any transform that has children has changed
// since, so moving a parent moves its children at once.
class Transform {
 public:
  explicit Transform(Entity& owner);

  // A root's world values are its own, read without a call; a child's are
  // kept, or else found up its parent chain.
  Vector3 Position() const {
    if (parent_.IsNone()) return localPosition_;
    return Kept() ? world_.position : WorldValues().position;
  }
  void SetPosition(Vector3 world) {
    if (!parent_.IsNone()) return SetPositionUnderParent(world);
    localPosition_ = world;
    Changed();
  }
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 local) { localPosition_ = local; Changed(); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale) { localScale_ = scale; Changed(); }
  // The product of the local scales up the parent chain.
  Vector3 LossyScale() const {
    if (parent_.IsNone()) return localScale_;
    return Kept() ? world_.scale : WorldValues().scale;
  }

  EntityId Parent() const { return parent_; }
  // Re-parents; with keepWorldPosition the entity stays where it is in the
  // world, otherwise its local position is kept. A none parent makes it a root.
  void SetParent(EntityId parent, bool keepWorldPosition = true);
  const std::vector<EntityId>& Children() const { return children_; }

  Entity& GetEntity() const { return *owner_; }

  // Changes with every change of this transform's own values or parent (not
  // with a parent's movement): lets a cache of a root entity's position know
  // when it is out of date.
  unsigned Version() const { return version_; }
  // For a subsystem that keeps a copy of this transform (a static body) and
  // would otherwise compare versions every step: from now on, the first
  // change of this transform is reported to its engine, once, until Watch
  // is called again (Engine::TakeWatchedChanges).
  void Watch() {
    watched_ = true;
    reported_ = false;
  }

 private:
  friend class Engine;
  struct World {
    Vector3 position;
    Vector3 scale;
  };
  // A child's world values (for a transform that has a parent), kept until
  // a change up its chain or its own.
  const World& WorldValues() const;
  bool Kept() const { return worldKept_ && keptAt_ == *parentsMoved_; }
  void Changed() {
    ++version_;
    worldKept_ = false;
    // Whatever is kept below it is out of date: a count of the engine's,
    // rather than a walk down every descendant at each move of the camera.
    if (!children_.empty()) ++*parentsMoved_;
    if (watched_ && !reported_) Report();
  }
  void Report();
  void SetPositionUnderParent(Vector3 world);

  Entity* owner_;
  Vector3 localPosition_{};
  Vector3 localScale_{1.0f, 1.0f, 1.0f};
  EntityId parent_{};
  // parent_'s transform, while that entity lives (Engine::FreeEntity lets
  // go of it): the world values walk up without looking entities up.
  const Transform* parentTransform_ = nullptr;
  std::vector<EntityId> children_;
  unsigned version_ = 0;
  bool watched_ = false;
  bool reported_ = false;
  // A child's world values, while worldKept_ and no transform with
  // children has changed since they were found (the engine's count
  // *parentsMoved_ was keptAt_).
  std::uint64_t* parentsMoved_;
  mutable bool worldKept_ = false;
  mutable std::uint64_t keptAt_ = 0;
  mutable World world_{};
};

}  // namespace engine
