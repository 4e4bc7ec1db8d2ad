#pragma once

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

// An engine with the subsystems every engine of this game has, each joined
// to the frame in its place; the one list of what an engine is made of
// (EngineAssembly.cpp). What draws and what the player sees (animation, the
// UI, rendering, the online clients' screens) is added on top by whoever
// runs the engine, as its frame hooks.
std::unique_ptr<Engine> AssembleEngine(EngineConfig config = {});

}  // namespace engine
