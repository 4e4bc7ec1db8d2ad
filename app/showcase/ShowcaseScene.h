#pragma once

namespace engine {
class Engine;
}

namespace dropshaft::showcase {

// A small scene that shows the engine at work until the game's own scenes
// take over: balls bouncing in a box (physics and sprites), a button that
// counts its clicks (UI and input), a panel that pulses (animation) and a
// caption (text). Escape quits, Space throws the balls up again.
void BuildShowcaseScene(engine::Engine& engine);

}  // namespace dropshaft::showcase
