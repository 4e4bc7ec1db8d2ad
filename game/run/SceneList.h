#pragma once

namespace engine {
class Engine;
}

namespace dropshaft {

class RunHost;

// Puts the game's scenes in the build, under their build indices
// (SceneIndex): the menu, where the game boots, and the game scene, where
// every run is played. With a run host, the game scene's build is where a
// run begins (the host decides what it is and seeds it before the scene's
// entities are made) and the menu's build is where one ends; the host must
// outlive the engine's scenes.
void RegisterScenes(engine::Engine& engine, RunHost* runs = nullptr);

}  // namespace dropshaft
