#pragma once

#include <vector>

#include "engine/core/EntityId.h"
#include "engine/base/Vector3.h"

namespace engine {

class Entity;

// Position and scale of an entity, relative to its parent. There is no
// rotation: nothing in a 2D shaft turns. World values are computed from the
// parent chain on every read, so moving a parent moves its children at once.
class Transform {
 public:
  explicit Transform(Entity& owner) : owner_(&owner) {}

  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 local) { localPosition_ = local; ++version_; }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale) { localScale_ = scale; ++version_; }
  // The product of the local scales up the parent chain.
  Vector3 LossyScale() const;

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

 private:
  friend class Engine;
  Entity* owner_;
  Vector3 localPosition_{};
  Vector3 localScale_{1.0f, 1.0f, 1.0f};
  EntityId parent_{};
  std::vector<EntityId> children_;
  unsigned version_ = 0;
};

}  // namespace engine
