#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / FileName;
  // O_NOFOLLOW: a link planted in the lock's place is not followed to
  // create or lock some other file.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
#ifdef __EMSCRIPTEN__
  if (rc == 0 && PageSaysHeldElsewhere() != 0) {
    ::close(fd_);
    fd_ = -1;
    outcome_ = Outcome::HeldElsewhere;
    return;
  }
#endif
  if (rc == 0) {
    outcome_ = Outcome::Taken;
    return;
  }
  const int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (err == EWOULDBLOCK) {
    outcome_ = Outcome::HeldElsewhere;
  } else {
    error_ = std::strerror(err);
  }
}

DataFolderLock::~DataFolderLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
