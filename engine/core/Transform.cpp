/*
 * Derives world values from local ones and converts back when a world position is set. The local
 * values are the source; world_ is a copy that holds while keptAt_ equals the engine's shared
 * counter. Code that writes a local value or the parent must call Changed afterwards, or stale
 * copies stay in use.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {
namespace {
Vector3 Mul(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// On an axis where the parent's scale is 0 the offset is kept undivided, which avoids an infinity
// or NaN.
float SafeDiv(float a, float b) { return b != 0.0f ? a / b : a; }
}  // namespace

Transform::Transform(Entity& owner) : owner_(&owner), parentsMoved_(&owner.GetEngine().parentsMoved_) {}

// Position and scale in one walk up the chain, each kept on the way: the
// camera's walls, children of a child, are read at every physics step.
const Transform::World& Transform::WorldValues() const {
  if (Kept()) return world_;
  const Transform* parent = parentTransform_;
  if (parent == nullptr) {
    world_ = {localPosition_, localScale_};
  } else if (const Transform& p = *parent; p.parent_.IsNone()) {
    // A root's local values are its world values, so the recursion stops here. A parent at x 10
    // with scale 2 puts a child at local x 3 at 10 + 2 * 3 = 16; SetPositionUnderParent reverses
    // it as (16 - 10) / 2 = 3.
    world_ = {p.localPosition_ + Mul(p.localScale_, localPosition_), Mul(p.localScale_, localScale_)};
  } else {
    const World& w = p.WorldValues();
    world_ = {w.position + Mul(w.scale, localPosition_), Mul(w.scale, localScale_)};
  }
  worldKept_ = true;
  keptAt_ = *parentsMoved_;
  return world_;
}

void Transform::SetPositionUnderParent(Vector3 world) {
  const Entity* parent = owner_->GetEngine().Find(parent_);
  if (parent == nullptr) {
    localPosition_ = world;
  } else {
    const Transform& pt = parent->GetTransform();
    const Vector3 s = pt.LossyScale();
    const Vector3 d = world - pt.Position();
    localPosition_ = {SafeDiv(d.x, s.x), SafeDiv(d.y, s.y), SafeDiv(d.z, s.z)};
  }
  Changed();
}

void Transform::Report() {
  // Set so that Changed reports no further change until Watch clears it.
  reported_ = true;
  owner_->GetEngine().NoteWatchedChange(owner_->Id());
}

void Transform::SetParent(EntityId parent, bool keepWorldPosition) {
  Engine& engine = owner_->GetEngine();
  // Read before the links change, since it depends on the old parent chain.
  const Vector3 world = Position();
  if (Entity* old = engine.Find(parent_)) std::erase(old->GetTransform().children_, owner_->Id());
  // A parent inside our own subtree would make a loop: refuse it.
  for (Entity* p = engine.Find(parent); p != nullptr; p = engine.Find(p->GetTransform().parent_)) {
    if (p == owner_) {
      parent = {};
      break;
    }
  }
  Entity* next = engine.Find(parent);
  parent_ = next != nullptr ? parent : EntityId{};
  parentTransform_ = next != nullptr ? &next->GetTransform() : nullptr;
  if (next != nullptr) next->GetTransform().children_.push_back(owner_->Id());
  // Needs the new parent links in place. Only the position is preserved: the local scale stays, so
  // the world scale may differ under the new parent.
  if (keepWorldPosition) SetPosition(world);
  Changed();
  engine.NotifyParentChanged(*owner_);
}

}  // namespace engine
