#pragma once

namespace engine {
class Engine;
}

namespace dropshaft {

// Puts the program's scenes in the build: the scene builders by build index.
// The run boots build index 0.
void RegisterScenes(engine::Engine& engine);

// The build index the run starts in.
inline constexpr int BootSceneIndex = 0;

}  // namespace dropshaft
