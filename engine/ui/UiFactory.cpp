/*
 * Creates entities through the engine and gives each the component its place in a UI tree needs,
 * returning a reference for the caller to set up further.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Canvas& CreateCanvas(Engine& engine, std::string name) {
  return engine.CreateEntity(std::move(name)).AddComponent<Canvas>();
}

Entity& CreateUiElement(Engine& engine, EntityId parent, std::string name) {
  Entity& entity = engine.CreateEntity(std::move(name));
  entity.GetTransform().SetParent(parent, false);
  entity.AddComponent<RectTransform>();
  return entity;
}

}  // namespace engine
