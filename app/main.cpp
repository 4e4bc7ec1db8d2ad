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
  int exitCode = 0;
  const auto options = dropshaft::RunOptionsOrExit(argc, argv, exitCode);
  if (!options) return exitCode;
#ifdef __EMSCRIPTEN__
  return dropshaft::RunInBrowser(*options);
#else
  if (dropshaft::Platform::NeedsMoreThanHeadless(*options)) return dropshaft::HandToSdlProgram(argv);
  return dropshaft::Runner(*options, std::make_unique<dropshaft::Platform>()).Run();
#endif
}
