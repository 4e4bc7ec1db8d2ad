#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace dropshaft {

// Places the first ball's spawner of the game scene once the level
// generator's first rows exist, so that the spawner's placement (see
// BallSpawnPlacement) can see the row it is dropped onto; then removes its
// own entity. Rows arrive after the updates of the scene's first frame (a
// few frames later at most, when the job is slow), so the run is without a
// ball or spawner for that long only, far below the in-game flow's death
// threshold. Should no row ever come (a view too narrow for any platform),
// the spawner is placed anyway after `maxWaitFrames`.
class FirstBallSpawn : public engine::Component {
 public:
  // ---- scene values ----
  engine::EntityTemplate ballSpawnTemplate;
  // Where the spawner goes before its placement moves it sideways.
  float spawnX = 0.0f;
  float spawnY = 0.0f;
  int maxWaitFrames = 30;

  void LateUpdate() override;

 private:
  int waitedFrames_ = 0;
};

}  // namespace dropshaft
