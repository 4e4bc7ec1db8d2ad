#pragma once

namespace engine {
class Engine;
}

namespace dropshaft::scenes {

// A caption across the bottom of the game scene while a replay plays back,
// so nobody takes it for their own run: "REPLAY", and how to stop watching
// when the player can. Build it into the game scene after its own UI.
void BuildReplayBanner(engine::Engine& engine, bool stoppable);

}  // namespace dropshaft::scenes
