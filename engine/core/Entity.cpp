/*
 * Attaches components and keeps the entity's per-type indexes in step with them, passing changes
 * of activity, tag and layer on to the engine.
 */
#include "engine/core/Entity.h"

#include "engine/core/Engine.h"

namespace engine {

Entity::Entity(Engine& engine, EntityId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)), transform_(*this) {}

Entity::~Entity() = default;

void Entity::SetActive(bool active) { engine_->SetEntityActive(*this, active); }

void Entity::SetTag(std::string tag) {
  tag_ = std::move(tag);
  engine_->NotifyTagChanged();
}

void Entity::SetLayer(int layer) {
  // Setting the same layer again leaves LayerChanges alone, sparing physics a filter refresh.
  if (layer_ == layer) return;
  layer_ = layer;
  engine_->NotifyLayerChanged();
}

void Entity::Attach(std::unique_ptr<Component> component) {
  component->entity_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  for (TypeIndex& index : index_)
    if (void* t = engine_->CastTo(c, index.slot, index.cast)) index.matches.push_back(t);
  // Comes last because Awake may run inside it, and GetComponent must already find the newcomer.
  engine_->OnComponentAdded(c);
}

const Entity::TypeIndex& Entity::BuildIndex(Cast cast, std::size_t slot) const {
  TypeIndex index{cast, slot, {}};
  for (const auto& c : components_)
    if (void* t = engine_->CastTo(*c, slot, cast)) index.matches.push_back(t);
  // Kept even with no matches, so asking again for a type the entity lacks costs no new search.
  index_.push_back(std::move(index));
  return index_.back();
}

}  // namespace engine
