#include "game/world/FirstBallSpawn.h"

#include "engine/core/Entity.h"
#include "game/world/LevelGenerator.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void FirstBallSpawn::LateUpdate() {
  // The generator takes its job's rows in during its own LateUpdate; this
  // component comes after it in the scene, so the rows of this frame count.
  const bool rows = Velmora::Singletons::Has<LevelGenerator>() &&
                    !Velmora::Singletons::Get<LevelGenerator>()->PlatformsLayers().empty();
  if (!rows && ++waitedFrames_ < maxWaitFrames) return;
  if (ballSpawnTemplate) GetEngine().Instantiate(ballSpawnTemplate, {spawnX, spawnY, 0.0f}, "BallSpawn");
  GetEngine().Destroy(GetEntity().Id());
}

}  // namespace dropshaft
