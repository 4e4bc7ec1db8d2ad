#include "engine/prefs/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

std::optional<std::filesystem::path> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  std::filesystem::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<std::filesystem::path> HomeFolder() {
  if (auto home = AbsoluteEnv("HOME")) return home;
  const passwd* pw = ::getpwuid(::getuid());
  if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') return std::filesystem::path(pw->pw_dir);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> DataFolder::Locate(std::string_view appName,
                                                        const std::filesystem::path& explicitFolder) {
  if (!explicitFolder.empty()) return explicitFolder;
  if (auto xdg = AbsoluteEnv("XDG_DATA_HOME")) return *xdg / appName;
  if (auto home = HomeFolder()) return *home / ".local" / "share" / appName;
  return std::nullopt;
}

bool DataFolder::Ensure(const std::filesystem::path& folder, std::string& error) {
  if (folder.empty()) {
    error = "no folder given";
    return false;
  }
  // Walk down from the first missing ancestor; each mkdir may race with
  // another process creating the same folder, which EEXIST tolerates.
  std::filesystem::path current;
  for (const auto& part : folder.lexically_normal()) {
    current /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::mkdir(current.c_str(), 0700) == 0) continue;
    const int err = errno;
    struct stat st{};
    if (err == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = current.string() + ": " + (err == EEXIST ? std::strerror(ENOTDIR) : std::strerror(err));
    return false;
  }
  return true;
}

bool DataFolder::CanWrite(const std::filesystem::path& folder, std::string& error) {
  std::string probe = (folder / ".write-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace engine
