/*
 * LateUpdate picks the mark nearest to the camera's depth, lays the world line at its height and
 * anchors the label at the matching height on the screen. The line and label follow the view every
 * frame while in view, but shown_ keeps the mark on display, so the words and visibility change
 * only when it does.
 */
#include "game/flow/DepthMarker.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "game/world/InGameCameraController.h"
#include "game/world/ShaftDepth.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

int DepthMarker::MarkNear(float depth) {
  // With bands of 50, a depth of 24 gives 0 (no mark), 74 gives 50 and 75 gives 100, as halves
  // round up.
  const auto band = static_cast<int>(std::lround(depth / ShaftDepth::kBandDepth));
  return band > 0 ? band * static_cast<int>(ShaftDepth::kBandDepth) : 0;
}

void DepthMarker::Start() {
  engine::Entity& e = GetEngine().CreateEntity("DepthMarkerLine");
  auto& sprite = e.AddComponent<engine::SpriteRenderer>(
      engine::SpriteRendererDef{.shape = engine::SpriteShape::Rectangle, .color = lineColour, .sortingOrder = sortingOrder});
  sprite.SetEnabled(false);
  line_ = &sprite;
  if (auto* text = label.Get()) text->GetEntity().SetActive(false);
}

void DepthMarker::LateUpdate() {
  const auto* scroll = Velmora::Singletons::Get<InGameCameraController>();
  const engine::Camera* camera = engine::Camera::MainOf(GetEngine());
  auto* sprite = line_.Get();
  if (scroll == nullptr || camera == nullptr || sprite == nullptr) return;
  const int mark = MarkNear(scroll->Distance());
  const float y = -static_cast<float>(mark);
  const engine::Vector3 view = camera->GetEntity().GetTransform().Position();
  const float halfHeight = camera->orthographicSize;
  // Shown while its line is in view (and a little beyond, for its words).
  const bool inView = mark > 0 && std::abs(y - view.y) < halfHeight + 0.5f;
  engine::Text* text = label.Get();
  if (!inView) {
    // shown_ starts at -1, so the first look out of view also passes here once and settles it at
    // 0.
    if (shown_ != 0) {
      sprite->SetEnabled(false);
      if (text != nullptr) text->GetEntity().SetActive(false);
      shown_ = 0;
    }
    return;
  }
  const float width = 2.0f * halfHeight * camera->Aspect();
  sprite->GetEntity().GetTransform().SetPosition({view.x, y, 0.0f});
  sprite->SetSize({width, lineThickness});
  if (shown_ != mark) {
    sprite->SetEnabled(true);
    if (text != nullptr) {
      text->text = std::to_string(mark) + " M";
      text->GetEntity().SetActive(true);
    }
    shown_ = mark;
  }
  if (text == nullptr) return;
  // Its bottom edge just over the line, at the left of the screen.
  auto* rect = text->GetEntity().GetComponent<engine::RectTransform>();
  // The line's height as a fraction of the view, 0 at the bottom: with the camera at -48, a half
  // height of 5 and the line at -50, it is 0.3.
  const float viewportY = (y - (view.y - halfHeight)) / (2.0f * halfHeight);
  if (rect != nullptr && rect->anchorMin.y != viewportY) {
    rect->anchorMin = {0.0f, viewportY};
    rect->anchorMax = {0.0f, viewportY};
  }
}

}  // namespace dropshaft
