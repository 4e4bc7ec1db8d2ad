#pragma once

#include <string>

#include "engine/core/EntityId.h"

namespace engine {

class Engine;
class Entity;
class Canvas;

// Shorthands for building UI trees in scene code.

// A root entity with a Canvas at the reference resolution.
Canvas& CreateCanvas(Engine& engine, std::string name = "Canvas");

// An entity with a RectTransform under `parent` (a canvas or another
// element); it is added after the parent's existing children, so it is
// drawn above them.
Entity& CreateUiElement(Engine& engine, EntityId parent, std::string name);

}  // namespace engine
