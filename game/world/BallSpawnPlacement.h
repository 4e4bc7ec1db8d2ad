#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "game/world/LevelGenerator.h"

namespace dropshaft {

// Keeps a new ball from being dropped straight into a hole: when a spawner
// is made, it moves sideways (its height stays) until it stands over solid
// platform of the first row below it, so the ball gets a landing before it
// can fall out of the view. The spawner keeps its own x when that is
// already over a platform.
//
// Acts once, in Awake, which runs when the spawner is instantiated: the
// spawn effect and the ball both come at the moved position. Without a
// LevelGenerator in the scene, or without a row below, it leaves the spawner
// where it is. Add it to the spawner template before the BallSpawnController.
class BallSpawnPlacement : public engine::Component {
 public:
  // ---- scene values ----
  // How far in from a platform's end the ball may come down, in world
  // units; a platform narrower than twice this takes it at its centre.
  float edgeMargin = 0.5f;

  void Awake() override;

  // The x nearest to `preferredX` over a platform of the first row lying
  // below `spawnY` (rows in the generator's order, highest first), at least
  // `margin` in from the platform's ends; none when no row lies below.
  static std::optional<float> OverSolidPlatform(const std::vector<LevelGenerator::PlatformsLayer>& rows,
                                                float spawnY, float preferredX, float margin);
};

}  // namespace dropshaft
