/*
 * Assembles a headless engine from the options and steps it until a condition holds.
 */
#include "support/TestWorld.h"

#include "engine/assembly/EngineAssembly.h"
#include "engine/input/InputDevices.h"

namespace testing_support {

TestWorld::TestWorld(Options options) {
  engine::EngineConfig config;
  config.fixedFrameTime = options.frameTime;
  config.screenWidth = options.screenWidth;
  config.screenHeight = options.screenHeight;
  config.framesDrawn = options.framesDrawn;
  engine_ = engine::AssembleEngine(config);
  auto input = std::make_unique<engine::ScriptedInput>();
  // The pointer is taken before ownership moves to the engine's devices; it does not keep the
  // input alive.
  input_ = input.get();
  engine_->Devices().SetBackend(std::move(input));
}

bool TestWorld::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine_->RunFrame();
  }
  // Catches a condition met by the very last frame.
  return done();
}

}  // namespace testing_support
