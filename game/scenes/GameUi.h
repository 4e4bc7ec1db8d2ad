#pragma once

namespace engine {
class Engine;
}

namespace dropshaft::scenes {

// The game scene's UI and its flow components: the score and combo texts,
// the pause button and panel, the continue offer with its countdown, the
// restart button and the full-screen fade, wired to the in-game controller
// and the pause controller.
void BuildGameUi(engine::Engine& engine);

}  // namespace dropshaft::scenes
