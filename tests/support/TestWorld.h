#pragma once

#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/input/ScriptedInput.h"

namespace testing_support {

// A headless engine for tests: a fixed frame time, scripted input and
// captured log lines. One frame is 1/60 s unless told otherwise.
class TestWorld {
 public:
  struct Options {
    float frameTime = 1.0f / 60.0f;
    int screenWidth = 540;
    int screenHeight = 960;
    bool framesDrawn = true;  // engine::EngineConfig::framesDrawn
  };

  TestWorld() : TestWorld(Options{}) {}
  explicit TestWorld(Options options);

  engine::Engine& Engine() { return *engine_; }
  engine::ScriptedInput& Input() { return *input_; }
  engine::LogCapture& Log() { return log_; }

  void RunFrames(int count) { engine_->RunFrames(count); }
  // Runs frames until `done` holds or `maxFrames` have run; true if it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 10000);

 private:
  engine::LogCapture log_;
  std::unique_ptr<engine::Engine> engine_;
  engine::ScriptedInput* input_ = nullptr;
};

}  // namespace testing_support
