/*
 * Writes the level generator's blended colour into the camera's bottom background colour each late
 * frame, with an alpha that grows with scroll depth.
 */
#include "game/world/BackdropController.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "game/world/InGameCameraController.h"
#include "game/world/LevelGenerator.h"
#include "game/world/ShaftDepth.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void BackdropController::LateUpdate() {
  auto* camera = GetEntity().GetComponent<engine::Camera>();
  if (camera == nullptr || !Velmora::Singletons::Has<LevelGenerator>()) return;
  const engine::Color c = Velmora::Singletons::Get<LevelGenerator>()->LerpedColor();
  int band = 0;
  if (const auto* scroll = Velmora::Singletons::Get<InGameCameraController>())
    band = std::min(ShaftDepth::BandAt(scroll->Distance()), 4);
  // Alpha carries the strength: with the defaults, band 2 gives 0.2 + 0.05 * 2 = 0.3, and the cap
  // of 4 gives 0.4.
  camera->backgroundBottomColor = {c.r, c.g, c.b, std::min(1.0f, strength + bandStrength * static_cast<float>(band))};
}

}  // namespace dropshaft
