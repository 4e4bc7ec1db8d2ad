/*
 * Works out where a game's data folder should be, then checks, creates, probes and tidies such
 * folders. The functions share no state and are joined only by the path passed to them. Locate
 * merely builds that path and CouldBeFolder only inspects the disk, while Ensure creates the
 * folder and CanWrite needs it to exist already.
 */
#include "engine/prefs/DataFolder.h"

#include "engine/base/PrintableText.h"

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
  // The path copies the text, because getpwuid's record may be overwritten by a later call.
  if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') return std::filesystem::path(pw->pw_dir);
  return std::nullopt;
}

// Callers rule out a folder first, so the last answer never describes one.
const char* KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a folder";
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
  // Starts at the top: for /data/a/b it tries /data, /data/a, then /data/a/b, and levels already
  // there answer EEXIST. Normalizing first turns a/../b into b, so no stray a is made.
  for (const auto& part : folder.lexically_normal()) {
    current /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::mkdir(current.c_str(), 0700) == 0) continue;
    // Saved at once, since the stat below may change errno.
    const int err = errno;
    struct stat st{};
    if (err == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // EEXIST here means a non-folder holds the name, so the text says that instead of "File
    // exists".
    error = OneLine(current.string()) + ": " + (err == EEXIST ? std::strerror(ENOTDIR) : std::strerror(err));
    return false;
  }
  return true;
}

bool DataFolder::CouldBeFolder(const std::filesystem::path& folder, std::string& error) {
  struct stat st{};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    error = OneLine(folder.string()) + " is " + KindOf(st.st_mode) + ", not a folder";
    return false;
  }
  // ENOTDIR: some part of the path is not a folder; the walk up finds it.
  if (errno != ENOENT && errno != ENOTDIR) {
    error = OneLine(folder.string()) + ": " + std::strerror(errno);
    return false;
  }
  // Climbs to the nearest existing ancestor, which alone decides the answer. A relative path such
  // as saves/x ends at an empty parent, checked as the current folder.
  for (std::filesystem::path part = folder.parent_path();; part = part.parent_path()) {
    const std::filesystem::path existing = part.empty() ? std::filesystem::path(".") : part;
    if (::stat(existing.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        error = OneLine(folder.string()) + " cannot be made: " + OneLine(existing.string()) + " is " + KindOf(st.st_mode) +
                ", not a folder";
        return false;
      }
      // Adding an entry to a folder takes both write and search permission.
      if (::access(existing.c_str(), W_OK | X_OK) != 0) {
        error = OneLine(folder.string()) + " cannot be made in " + OneLine(existing.string()) + " (" + std::strerror(errno) + ")";
        return false;
      }
      return true;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
      error = OneLine(existing.string()) + ": " + std::strerror(errno);
      return false;
    }
    // The root is its own parent, so without this stop the climb would never end.
    if (part.empty() || part == part.root_path()) break;
  }
  error = OneLine(folder.string()) + " cannot be made";
  return false;
}

bool DataFolder::CanWrite(const std::filesystem::path& folder, std::string& error) {
  std::string probe = (folder / ".write-probe-XXXXXX").string();
  // mkstemp writes the name it chose into probe, which is the name unlink then needs.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

int DataFolder::RemoveLeftoverTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // AtomicFile::Write's pattern: "." + the file's name + ".tmp-" + six characters.
    const auto tmp = name.rfind(".tmp-");
    // ".tmp-" and six characters make 11: in ".prefs.json.tmp-a1B2c3" the mark is at 11 and the
    // size is 22.
    if (name.size() < 2 || name[0] != '.' || tmp == std::string::npos || tmp == 0 || name.size() != tmp + 11) continue;
    // The link test is needed because is_regular_file follows links.
    if (!entry.is_symlink(ec) && entry.is_regular_file(ec) && fs::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

}  // namespace engine
