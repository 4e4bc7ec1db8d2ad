#include "engine/prefs/DataFolderLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "support/TempFolder.h"

namespace {

using dropshaft::test::TempFolder;
using engine::DataFolderLock;
using Outcome = DataFolderLock::Outcome;
namespace fs = std::filesystem;

TEST(DataFolderLock, OneHolderAtATimeEvenInOneProcess) {
  TempFolder dir;
  std::optional<DataFolderLock> first(dir.Path());
  EXPECT_EQ(first->Result(), Outcome::Taken);
  EXPECT_TRUE(fs::is_regular_file(dir / "instance.lock"));
  {
    DataFolderLock second(dir.Path());
    EXPECT_EQ(second.Result(), Outcome::HeldElsewhere);
    EXPECT_FALSE(second.Held());
  }
  EXPECT_EQ(DataFolderLock(dir.Path()).Result(), Outcome::HeldElsewhere) << "a refused try takes nothing away";
  first.reset();
  EXPECT_EQ(DataFolderLock(dir.Path()).Result(), Outcome::Taken);
  EXPECT_EQ(DataFolderLock(TempFolder().Path()).Result(), Outcome::Taken) << "another folder is another lock";
}

// A game killed outright (no destructor, no handler) leaves its lock file,
// but never its lock.
TEST(DataFolderLock, AKilledHolderNeverBlocksTheNextCopy) {
  TempFolder dir;
  const std::string file = (dir / "instance.lock").string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls between fork and _exit.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');

  EXPECT_EQ(DataFolderLock(dir.Path()).Result(), Outcome::HeldElsewhere);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(fs::exists(dir / "instance.lock"));
  EXPECT_EQ(DataFolderLock(dir.Path()).Result(), Outcome::Taken);
}

TEST(DataFolderLock, WhatCannotBeLockedFailsWithAReasonAndTouchesNothing) {
  TempFolder dir;
  EXPECT_EQ(DataFolderLock(dir / "missing").Result(), Outcome::Failed);
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // A link in the lock's place is not followed to make or lock its target.
  fs::create_symlink(dir / "elsewhere", dir / "instance.lock");
  const DataFolderLock lock(dir.Path());
  EXPECT_EQ(lock.Result(), Outcome::Failed);
  EXPECT_FALSE(lock.Error().empty());
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

}  // namespace
