#pragma once

namespace engine {
class Engine;
}

namespace dropshaft::scenes {

// Adds the game's sound controller to the scene being built: an
// "AudioController" entity that survives scene loads, with the sound table,
// the reward group and the music rotation of GameSounds, and a music source
// on a child entity. Every scene may call it: the first controller of the
// process wins and a later one removes itself at creation.
void AddAudioController(engine::Engine& engine);

}  // namespace dropshaft::scenes
