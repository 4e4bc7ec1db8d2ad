#pragma once

#include "app/RunOptions.h"
#include "app/Session.h"

namespace dropshaft {

// A desktop run: one session, looped frame by frame at the game's target
// frame rate (see Session for the steps and the exit codes).
class Runner {
 public:
  explicit Runner(RunOptions options) : options_(std::move(options)) {}
  int Run();

 private:
  RunOptions options_;
};

}  // namespace dropshaft
