/*
 * Awake hands this component's id to the engine, before any Start.
 */
#include "game/flow/DontDestroyOnLoad.h"

#include "engine/core/Engine.h"

namespace dropshaft {

void DontDestroyOnLoad::Awake() { GetEngine().DontDestroyOnLoad(Id()); }

}  // namespace dropshaft
