// The dropshaft executable: reads the command line and runs the game
// headless itself (a replay and a verification are headless too), so that
// such a run loads nothing of a window, sound or network; a run with a
// window, a screenshot or online play goes to the program on the SDL
// platform, with the same arguments. In a browser it runs on the page's
// canvas, frame by frame from the browser's own loop.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/BrowserLoop.h"
#include "app/Platform.h"
#include "app/RunOptions.h"
#include "app/Runner.h"
#include "app/SdlProgram.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const dropshaft::ParsedCommandLine parsed = dropshaft::ParseRunOptions(arguments);
  if (!parsed.options) {
    std::fputs(parsed.output.c_str(), stdout);
    if (!parsed.error.empty()) std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return parsed.exitCode;
  }
#ifdef __EMSCRIPTEN__
  return dropshaft::RunInBrowser(*parsed.options);
#else
  if (dropshaft::Platform::NeedsMoreThanHeadless(*parsed.options)) return dropshaft::HandToSdlProgram(argv);
  return dropshaft::Runner(*parsed.options, std::make_unique<dropshaft::Platform>()).Run();
#endif
}
