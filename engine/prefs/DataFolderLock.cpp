#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/prefs/DataFolder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// flock does nothing in a browser, where every tab of the page is a copy of
// the game: the page holds the saves' lock (a Web Lock) and says whether
// another tab has it.
EM_JS(int, PageSaysHeldElsewhere, (), {
  return typeof Module !== 'undefined' && Module.dataFolderHeldElsewhere && Module.dataFolderHeldElsewhere() ? 1 : 0;
});
#endif

namespace engine {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) : folder_(folder) {
  outcome_ = Take(folder / FileName, fd_, error_);
#ifdef __EMSCRIPTEN__
  if (outcome_ == Outcome::Taken && PageSaysHeldElsewhere() != 0) {
    ::close(fd_);
    fd_ = -1;
    outcome_ = Outcome::HeldElsewhere;
  }
#endif
}

DataFolderLock::Outcome DataFolderLock::Take(const std::filesystem::path& file, int& fd, std::string& error) {
  // O_NOFOLLOW: a link planted in the lock's place is not followed to
  // create or lock some other file.
  fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return Outcome::Failed;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return Outcome::Taken;
  const int err = errno;  // before close, which may change it
  ::close(fd);
  fd = -1;
  if (err == EWOULDBLOCK) return Outcome::HeldElsewhere;
  error = std::strerror(err);
  return Outcome::Failed;
}

bool DataFolderLock::StillTheFileHeld() const {
  const std::filesystem::path file = folder_ / FileName;
  struct stat held {};
  struct stat there {};
  return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::lstat(file.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
         held.st_ino == there.st_ino;
}

bool DataFolderLock::MayWrite(const std::filesystem::path& folder) const {
  // A lock that could not even be tried guards nothing: the game writes as
  // it would without one.
  if (outcome_ == Outcome::Failed) return true;
  std::error_code ec;
  if (!std::filesystem::equivalent(folder, folder_, ec) && folder.lexically_normal() != folder_.lexically_normal())
    return true;
  return outcome_ == Outcome::Taken && StillTheFileHeld();
}

bool DataFolderLock::KeepHeld() {
  if (fd_ < 0) return false;
  if (StillTheFileHeld()) return true;
  const std::filesystem::path file = folder_ / FileName;
  const bool firstTry = !lost_;
  lost_ = true;
  std::string error;
  int fd = -1;
  const Outcome taken = DataFolder::Ensure(folder_, error) ? Take(file, fd, error) : Outcome::Failed;
  if (taken == Outcome::Taken) {
    ::close(fd_);
    fd_ = fd;
    lost_ = false;
    if (firstTry)
      Log::WarningFormat("The data folder {} disappeared while the game ran; it was made again and locked, and what "
                         "the game holds is written there.",
                         OneLine(folder_.string()));
    return true;
  }
  if (taken == Outcome::HeldElsewhere) {
    // Another copy made the folder again first and holds it: what is there
    // now is its own, and this copy writes nothing more there.
    ::close(fd_);
    fd_ = -1;
    outcome_ = Outcome::HeldElsewhere;
    Log::WarningFormat("The data folder {} disappeared while the game ran and another copy of the game is using it "
                       "now: this copy keeps its changes in memory from now on.",
                       OneLine(folder_.string()));
    return false;
  }
  if (firstTry)
    Log::WarningFormat("The data folder {} disappeared while the game ran and could not be made again with its lock "
                       "({}); it is tried again before each write.",
                       OneLine(folder_.string()), error);
  return false;
}

DataFolderLock::~DataFolderLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
