#include "app/Scenes.h"

#include "app/showcase/ShowcaseScene.h"
#include "engine/core/Engine.h"

namespace dropshaft {

// Until the game's menu (0) and game (1) scenes are built, the engine
// showcase stands in as scene 0.
void RegisterScenes(engine::Engine& engine) { engine.RegisterScene(0, showcase::BuildShowcaseScene); }

}  // namespace dropshaft
