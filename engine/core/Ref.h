#pragma once

#include <cassert>

#include "engine/core/EntityId.h"

namespace engine {

inline bool IsEntityAlive(EntityId id);  // defined in Engine.h, which the end of this file includes

// A reference that survives frames: the entity's id plus a pointer that is
// only handed out while that entity is alive. Once the entity has been
// destroyed (or is being destroyed this frame) the reference reads as none.
// T is Entity or a component type.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object);  // NOLINT: a reference is made from what it refers to
  Ref(std::nullptr_t) {}

  T* Get() const { return (ptr_ != nullptr && IsEntityAlive(id_)) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    assert(p != nullptr && "dereferencing a Ref that reads as none");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  EntityId Id() const { return id_; }

  // Identity is the entity and the object; two refs to one object are equal
  // even after it has gone.
  bool operator==(const Ref& other) const { return id_ == other.id_ && ptr_ == other.ptr_; }

 private:
  T* ptr_ = nullptr;
  EntityId id_{};
};

}  // namespace engine

#include "engine/core/Entity.h"

namespace engine {
template <typename T>
Ref<T>::Ref(T* object) {
  if (object == nullptr) return;
  ptr_ = object;
  if constexpr (std::is_same_v<T, Entity>) {
    id_ = object->Id();
  } else {
    id_ = object->Id();
  }
}
}  // namespace engine
