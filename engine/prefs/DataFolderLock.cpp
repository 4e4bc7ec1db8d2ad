#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
