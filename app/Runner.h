#pragma once

#include "app/RunOptions.h"

namespace dropshaft {

// One run of the program: sets up the platform (data folder, preference
// store, sound, the online clients, the window or an off-screen canvas,
// input), boots the first scene and runs frames until the game quits, the
// window closes, or --frames / --seconds are used up; then saves the
// screenshot that was asked for and flushes what must persist.
//
// Exit codes: 0 after a normal end; 1 when the screenshot could not be
// saved or SDL could not start; NoDisplayExitCode (3) when there is no
// display to open a window on (one line on stderr says so and how to run
// headless), so scripts can fall back to a headless run.
inline constexpr int NoDisplayExitCode = 3;

class Runner {
 public:
  explicit Runner(RunOptions options) : options_(std::move(options)) {}
  int Run();

 private:
  RunOptions options_;
};

}  // namespace dropshaft
