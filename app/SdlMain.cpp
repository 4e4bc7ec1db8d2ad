// The dropshaft-sdl executable: the game on the SDL platform, for every
// kind of run (the dropshaft program hands it those with a window, a
// screenshot or online play).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "app/Runner.h"
#include "app/SdlPlatform.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  const auto options = dropshaft::RunOptionsOrExit(argc, argv, exitCode);
  if (!options) return exitCode;
  return dropshaft::Runner(*options, std::make_unique<dropshaft::SdlPlatform>()).Run();
}
