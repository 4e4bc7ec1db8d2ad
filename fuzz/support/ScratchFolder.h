#pragma once

// The folder a file-store fuzz target writes each input into: in RAM where
// /dev/shm exists (every input is a file write), removed when the process
// exits, and emptied again before every input.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

class ScratchFolder {
 public:
  // Call from LLVMFuzzerInitialize; `name` goes into the folder's name and
  // into the one line said when no folder can be made.
  static void Make(const char* name) {
    namespace fs = std::filesystem;
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / (std::string("dropshaft-") + name + "-fuzz-XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::fprintf(stderr, "%s: no temporary folder\n", name);
      std::abort();
    }
    Path() = tmpl;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Path(), ec);
    });
  }

  static std::filesystem::path& Path() {
    static std::filesystem::path path;
    return path;
  }

  // An empty folder for the next input.
  static void Clear() {
    std::error_code ec;
    std::filesystem::remove_all(Path(), ec);
    std::filesystem::create_directories(Path());
  }

  static std::size_t FileCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Path())) ++n;
    return n;
  }
};

}  // namespace fuzzing
