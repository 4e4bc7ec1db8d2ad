/*
 * Flattens the canvas trees into one back-to-front list, and finds what a point hits by walking
 * that list from its end. Layout, alpha and raycast blocking pass down the tree by value, so what
 * an entity sets reaches its own graphics and its descendants but not its siblings. Drawing and
 * hit testing thus share one order.
 */
#include "engine/ui/UiDrawList.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

void Visit(const Engine& engine, const Entity& entity, const UiLayout& layout, float alpha, bool blocks,
           std::vector<UiDrawItem>& out) {
  for (const CanvasGroup* group : entity.GetComponents<CanvasGroup>()) {
    if (!group->Enabled()) continue;
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
    alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    blocks = blocks && group->blocksRaycasts;
  }
  for (Graphic* graphic : entity.GetComponents<Graphic>())
    if (graphic->Enabled()) out.push_back(UiDrawItem{graphic, layout, alpha, blocks});
  for (EntityId childId : entity.GetTransform().Children()) {
    const Entity* child = engine.Find(childId);
    if (child == nullptr || child->IsDestroyed() || !child->ActiveSelf()) continue;
    // A child without a RectTransform passes its parent's layout on unchanged.
    UiLayout childLayout = layout;
    if (const RectTransform* rect = child->GetComponent<RectTransform>()) {
      const Vector3 scale = child->GetTransform().LocalScale();
      childLayout = rect->LayoutIn(layout, {scale.x, scale.y});
    }
    Visit(engine, *child, childLayout, alpha, blocks, out);
  }
}

}  // namespace

std::vector<UiDrawItem> BuildUiDrawList(const Engine& engine) {
  std::vector<Canvas*> roots = engine.FindObjectsOfType<Canvas>();
  std::erase_if(roots, [](const Canvas* c) { return !c->Enabled() || !c->IsRoot(); });
  // Stable, so canvases with equal sorting orders keep the order they were found in.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiDrawItem> items;
  for (const Canvas* canvas : roots) Visit(engine, canvas->GetEntity(), canvas->RootLayout(), 1.0f, true, items);
  return items;
}

UiHit HitTest(const std::vector<UiDrawItem>& items, Vector2 point) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // Alpha is not tested here, so a fully transparent target still catches the pointer.
    if (!it->graphic->raycastTarget || !it->blocksRaycasts || !it->layout.rect.Contains(point)) continue;
    UiHit hit;
    hit.graphic = it->graphic;
    const Engine& engine = it->graphic->GetEngine();
    // A target with no Selectable above it still ends the search, with a null handler, and so
    // covers the widgets beneath it.
    for (const Entity* e = &it->graphic->GetEntity(); e != nullptr && hit.handler == nullptr;
         e = engine.Find(e->GetTransform().Parent()))
      hit.handler = e->GetComponent<Selectable>();
    return hit;
  }
  return {};
}

}  // namespace engine
