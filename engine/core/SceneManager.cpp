/*
 * Forwards both calls to the engine that Engine::Current() returns, keeping no state here.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"

namespace engine {

void SceneManager::LoadScene(int buildIndex) { Engine::Current().LoadScene(buildIndex); }
int SceneManager::ActiveSceneIndex() { return Engine::Current().ActiveSceneIndex(); }

}  // namespace engine
