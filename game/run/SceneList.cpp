/*
 * Ties a run's lifetime to scene builds: the host acts before either scene's entities are made,
 * and without a host the scenes are built plain.
 */
#include "game/run/SceneList.h"

#include "engine/core/Engine.h"
#include "game/identity/SceneIndex.h"
#include "game/run/RunHost.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MenuScene.h"

namespace dropshaft {

void RegisterScenes(engine::Engine& engine, RunHost* runs) {
  engine.RegisterScene(SceneIndex::Menu, [runs](engine::Engine& e) {
    if (runs != nullptr) runs->EndRunAtMenu();
    scenes::BuildMenuScene(e);
  });
  engine.RegisterScene(SceneIndex::Game, [runs](engine::Engine& e) {
    if (runs != nullptr) runs->BeginRun();
    scenes::BuildGameScene(e);
    // Has to follow BuildGameScene, so the watcher is the last component added.
    if (runs != nullptr) runs->AddRunWatcher();
  });
}

}  // namespace dropshaft
