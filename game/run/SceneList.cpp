#include "game/run/SceneList.h"

#include "engine/core/Engine.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MenuScene.h"

namespace dropshaft {

void RegisterScenes(engine::Engine& engine, SceneObserver* observer) {
  auto observed = [observer](int index, void (*build)(engine::Engine&)) {
    return [observer, index, build](engine::Engine& e) {
      if (observer != nullptr) observer->BeforeBuild(e, index);
      build(e);
      if (observer != nullptr) observer->AfterBuild(e, index);
    };
  };
  engine.RegisterScene(scenes::kMenuSceneIndex, observed(scenes::kMenuSceneIndex, scenes::BuildMenuScene));
  engine.RegisterScene(scenes::kGameSceneIndex, observed(scenes::kGameSceneIndex, scenes::BuildGameScene));
}

}  // namespace dropshaft
