#pragma once

namespace engine {
class Engine;
}

namespace dropshaft::scenes {

// The game scene: the camera with its bounds, the level generator, the
// first ball's spawner, the input and sound controllers, and the in-game
// UI (score, combo, pause, the continue offer, the fade).
void BuildGameScene(engine::Engine& engine);

}  // namespace dropshaft::scenes
