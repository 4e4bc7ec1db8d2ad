#pragma once

#include <memory>

#include "app/Platform.h"
#include "app/RunOptions.h"
#include "app/Session.h"

namespace dropshaft {

// A desktop run: one session on `platform`, looped frame by frame at the
// game's target frame rate (see Session for the steps and the exit codes).
class Runner {
 public:
  Runner(RunOptions options, std::unique_ptr<Platform> platform)
      : options_(std::move(options)), platform_(std::move(platform)) {}
  int Run();

 private:
  RunOptions options_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace dropshaft
