#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRange.h"
#include "engine/core/EntityId.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;

// A thing in a scene: a name, a tag, a physics layer, an active flag, a
// transform and the components that give it behaviour. Entities are made
// and destroyed only through the Engine; refer to one across frames with
// its EntityId or a Ref, never with a stored pointer.
class Entity {
 public:
  Entity(Engine& engine, EntityId id, std::string name);
  ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  EntityId Id() const { return id_; }
  Engine& GetEngine() const { return *engine_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  // Changing the layer refreshes the collision filters of the physics world.
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  // Active itself and every parent up to its root.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activating wakes components that have not woken yet and enables them;
  // deactivating disables them. Children follow their parent.
  void SetActive(bool active);
  // Destroy was called on it (or on a parent) this frame, or it is gone.
  bool IsDestroyed() const { return destroyed_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  // Adds a component. Outside a template or scene build its Awake runs now
  // (if the entity is active); inside one, once the build has finished.
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    owned->phasesUnused_ = Component::UnusedPhasesOf<T>();
    owned->drawingOnly_ = Component::DrawingOnly<T>();
    owned->classNumber_ = Component::ClassNumber<T>();
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  // The first component of type T (or derived from it), or nullptr.
  template <typename T>
  T* GetComponent() const {
    const TypeIndex& index = IndexOf<T>();
    return index.matches.empty() ? nullptr : static_cast<T*>(index.matches.front());
  }
  // Every component of type T (or derived from it), in the order they were
  // added. See ComponentRange for how long the answer stays valid.
  template <typename T>
  ComponentRange<T> GetComponents() const {
    const TypeIndex& index = IndexOf<T>();
    return {index.matches.data(), index.matches.size()};
  }
  // This entity's or the first active descendant's component (depth first).
  template <typename T>
  T* GetComponentInChildren() const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Engine;
  void Attach(std::unique_ptr<Component> component);

  // Queries by type run every frame (the UI asks each element for its
  // graphics and groups); a dynamic_cast over every component each time
  // showed in profiles. So the first query for a type finds its components
  // once and keeps them, and Attach appends a newcomer to every kept type it
  // belongs to. Components leave an entity only with the entity itself.
  // Whether a component is of the type is found as the engine finds it for
  // its own lists: by its class's offset for the type, found once per class.
  using Cast = void* (*)(Component*);
  struct TypeIndex {
    Cast cast;                   // the component as the type, or null: also the type's key
    std::size_t slot;            // the type's number among the engine's kept types
    std::vector<void*> matches;  // each as the type asked for, in the order added
  };
  template <typename T>
  static void* CastTo(Component* c) {
    return dynamic_cast<T*>(c);
  }
  template <typename T>
  const TypeIndex& IndexOf() const;
  const TypeIndex& BuildIndex(Cast cast, std::size_t slot) const;

  Engine* engine_;
  EntityId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  // Kept by the engine whenever this entity's or a parent's active flag or
  // its parent changes: read every frame by every phase, changed rarely.
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool persistent_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::vector<TypeIndex> index_;
};

}  // namespace engine

#include "engine/core/Engine.h"

namespace engine {
inline EntityId Component::Id() const { return entity_->Id(); }
inline Engine& Component::GetEngine() const { return entity_->GetEngine(); }
inline bool Component::IsActiveAndEnabled() const {
  return enabled_ && !entity_->IsDestroyed() && entity_->ActiveInHierarchy();
}

template <typename T>
const Entity::TypeIndex& Entity::IndexOf() const {
  for (const TypeIndex& index : index_)
    if (index.cast == &CastTo<T>) return index;
  return BuildIndex(&CastTo<T>, Engine::TypeSlot<T>());
}

template <typename T>
T* Entity::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (EntityId child : transform_.Children()) {
    Entity* e = engine_->Find(child);
    if (e != nullptr && e->ActiveSelf())
      if (auto* t = e->GetComponentInChildren<T>()) return t;
  }
  return nullptr;
}
}  // namespace engine
