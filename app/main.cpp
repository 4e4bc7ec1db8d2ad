// The dropshaft executable: reads the command line and runs the game in a
// window or headless (in a browser: on the page's canvas, frame by frame
// from the browser's own loop).
#include <cstdio>
#include <string>
#include <vector>

#include "app/BrowserLoop.h"
#include "app/RunOptions.h"
#include "app/Runner.h"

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
  return dropshaft::Runner(*parsed.options).Run();
#endif
}
