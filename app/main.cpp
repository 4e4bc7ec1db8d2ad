// The dropshaft executable: reads the command line and runs the game in a
// window or headless.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  CLI::App cli{"Dropshaft: steer a falling ball down an endless shaft of platforms."};
  cli.set_version_flag("--version", std::string("dropshaft ") + DROPSHAFT_VERSION);
  CLI11_PARSE(cli, argc, argv);

  engine::Log::Init(engine::LogLevel::Info);
  engine::Log::Info("Dropshaft " DROPSHAFT_VERSION ": the game scenes are not built yet.");
  return 0;
}
