#include "game/world/BackdropController.h"

#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "game/world/LevelGenerator.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void BackdropController::LateUpdate() {
  auto* camera = GetEntity().GetComponent<engine::Camera>();
  if (camera == nullptr || !Velmora::Singletons::Has<LevelGenerator>()) return;
  const engine::Color c = Velmora::Singletons::Get<LevelGenerator>()->LerpedColor();
  camera->backgroundBottomColor = {c.r, c.g, c.b, strength};
}

}  // namespace dropshaft
