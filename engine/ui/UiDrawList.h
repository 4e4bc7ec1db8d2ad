#pragma once

#include <vector>

#include "engine/base/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Engine;
class Graphic;
class Selectable;

// One graphic of a canvas as it stands this frame.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  UiLayout layout{};
  float alpha = 1.0f;           // product of the canvas groups' alphas above it
  bool blocksRaycasts = true;   // no canvas group above lets the pointer through
};

// Every enabled graphic of every root canvas on an active entity, in draw
// order: canvases by sorting order, then each canvas's tree depth first,
// an entity before its children and children in their order, so later
// siblings lie on top. Inactive entities and their children are left out.
// The pointers are valid until the end of the current frame's phase that
// built the list; the list is a snapshot and never changes with the tree.
std::vector<UiDrawItem> BuildUiDrawList(const Engine& engine);

// What the pointer lands on: the topmost raycast target under `point`
// (screen pixels, y down), and the Selectable that takes it (the nearest one
// on that graphic's entity or above it), either of them possibly null.
struct UiHit {
  Graphic* graphic = nullptr;
  Selectable* handler = nullptr;
};
UiHit HitTest(const std::vector<UiDrawItem>& items, Vector2 point);

}  // namespace engine
