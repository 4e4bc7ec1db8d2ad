/*
 * Tells the engine which builder makes the menu scene and which the game scene, by build index.
 */
#include "app/Scenes.h"

#include "engine/core/Engine.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MenuScene.h"

namespace dropshaft {

void RegisterScenes(engine::Engine& engine) {
  engine.RegisterScene(scenes::kMenuSceneIndex, scenes::BuildMenuScene);
  engine.RegisterScene(scenes::kGameSceneIndex, scenes::BuildGameScene);
}

}  // namespace dropshaft
