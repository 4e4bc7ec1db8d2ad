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
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const dropshaft::ParsedCommandLine parsed = dropshaft::ParseRunOptions(arguments);
  if (!parsed.options) {
    std::fputs(parsed.output.c_str(), stdout);
    if (!parsed.error.empty()) std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return parsed.exitCode;
  }
  return dropshaft::Runner(*parsed.options, std::make_unique<dropshaft::SdlPlatform>()).Run();
}
