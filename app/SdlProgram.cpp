/*
 * Finds the SDL program in the folder of the running executable, read from Linux's /proc/self/exe
 * rather than from argv[0], and turns this process into it.
 */
#include "app/SdlProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/base/PrintableText.h"

namespace dropshaft {

int HandToSdlProgram(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "dropshaft: cannot find where this program lies (%s), so not %s either\n",
                 error.message().c_str(), SdlProgramName);
    return 1;
  }
  const std::string program = (self.parent_path() / SdlProgramName).string();
  // The new program sees its own path as its name; the other arguments pass unchanged.
  argv[0] = const_cast<char*>(program.c_str());
  ::execv(program.c_str(), argv);
  // Reached only on failure, as a successful execv does not return.
  std::fprintf(stderr, "dropshaft: cannot start %s (%s), which a window, a screenshot and online play need\n",
               engine::OneLine(program).c_str(), std::strerror(errno));
  return 1;
}

}  // namespace dropshaft
