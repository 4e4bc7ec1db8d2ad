#pragma once

#include <filesystem>
#include <string>

namespace dropshaft::test {

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes. For tests that write real files.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Helpers for fixtures: write or read a whole file.
  static void WriteText(const std::filesystem::path& file, const std::string& text);
  static std::string ReadText(const std::filesystem::path& file);

 private:
  std::filesystem::path path_;
};

}  // namespace dropshaft::test
