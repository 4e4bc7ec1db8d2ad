#include "engine/prefs/DataFolderLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "engine/base/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Persistence.h"
#include "engine/prefs/PrefsStore.h"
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

namespace {

std::size_t Said(const engine::LogCapture& log) { return log.Texts(engine::LogLevel::Warning).size(); }

// A running game's data folder: made, its lock held, warnings caught.
struct HeldFolder {
  HeldFolder() { EXPECT_TRUE(lock.Held()); }
  static fs::path Made(const fs::path& path) {
    fs::create_directory(path);
    return path;
  }
  TempFolder dir;
  const fs::path folder = Made(dir / "data");
  engine::LogCapture log;
  DataFolderLock lock{folder};
};

class DataFolderLockHeld : public ::testing::Test, protected HeldFolder {};

// Before any store writes, the lock is checked, as the game wires it.
void CheckTheLockBeforeWriting(engine::Persistence& persistence, DataFolderLock& lock) {
  persistence.SetBeforeWriting([&lock] {
    lock.KeepHeld();
    return lock.Result() != Outcome::HeldElsewhere;
  });
}

// A data folder removed under a running game: made again with its lock at
// the next check, one line per loss, and held against a second copy again.
TEST_F(DataFolderLockHeld, AFolderRemovedWhileHeldIsMadeAgainWithItsLockAndSaidOnce) {
  EXPECT_TRUE(lock.KeepHeld());
  EXPECT_EQ(Said(log), 0u) << "nothing to say while all is well";

  struct Loss {
    const char* name;
    fs::path removed;
  };
  const Loss losses[] = {{"the whole folder", folder}, {"the lock file alone", folder / "instance.lock"},
                         {"the folder again", folder}};
  std::size_t lines = 0;
  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.name);
    fs::remove_all(loss.removed);
    EXPECT_TRUE(lock.KeepHeld());
    EXPECT_TRUE(lock.KeepHeld());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_regular_file(folder / "instance.lock"));
    EXPECT_EQ(DataFolderLock(folder).Result(), Outcome::HeldElsewhere) << "a second copy is kept out again";
    ASSERT_EQ(Said(log), ++lines) << "one line per loss";
    EXPECT_NE(log.Texts(engine::LogLevel::Warning).back().find("disappeared while the game ran; it was made again"),
              std::string::npos);
  }
}

// Where the folder cannot be made again (a file in its place), that is said
// once; it is tried again quietly and taken as soon as it can be.
TEST_F(DataFolderLockHeld, AFolderThatCannotBeMadeAgainIsSaidOnceAndTriedAgain) {
  fs::remove_all(folder);
  TempFolder::WriteText(folder, "not a folder");
  EXPECT_FALSE(lock.KeepHeld());
  EXPECT_FALSE(lock.KeepHeld());
  ASSERT_EQ(Said(log), 1u);
  EXPECT_NE(log.Texts(engine::LogLevel::Warning)[0].find("could not be made again"), std::string::npos);
  fs::remove(folder);
  EXPECT_TRUE(lock.KeepHeld());
  EXPECT_EQ(DataFolderLock(folder).Result(), Outcome::HeldElsewhere);
  EXPECT_EQ(Said(log), 1u) << "the loss was said already";
}

// The stores are written at the end of the frame after the check: the first
// write after a loss finds the folder and its lock there again.
TEST_F(DataFolderLockHeld, PersistenceChecksTheFolderBeforeTheStoresWrite) {
  engine::Persistence persistence;
  CheckTheLockBeforeWriting(persistence, lock);
  int writes = 0;
  const auto write = [&] {
    ++writes;
    EXPECT_TRUE(fs::is_regular_file(folder / "instance.lock"));
    return true;
  };
  persistence.Register(&lock, {write, write, {}});
  engine::Engine engine;
  fs::remove_all(folder);
  persistence.EndOfFrame(engine);
  fs::remove_all(folder);
  persistence.BeforeLeaving(engine);
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(Said(log), 2u);
}

// A write already past the check before writing when the folder was
// taken: the file it replaces is asked about once more, with its temporary
// file open, and the other copy's folder is left as that copy made it.
TEST_F(DataFolderLockHeld, AWriteAlreadyUnderWayWritesNothingInAFolderAnotherCopyTook) {
  engine::AtomicFile::SetFolderCheck([this](const fs::path& f) { return lock.MayWrite(f); });
  std::string error;
  EXPECT_TRUE(engine::AtomicFile::Write(folder / "prefs.json", "mine", error)) << error;

  fs::remove_all(folder);
  fs::create_directory(folder);
  const DataFolderLock other(folder);
  ASSERT_TRUE(other.Held());
  EXPECT_FALSE(engine::AtomicFile::Write(folder / "prefs.json", "mine again", error));
  EXPECT_NE(error.find("another copy"), std::string::npos) << error;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"instance.lock"}) << "no file and no temporary left";

  const fs::path elsewhere = dir / "elsewhere.json";
  EXPECT_TRUE(engine::AtomicFile::Write(elsewhere, "exported", error)) << "other folders are not the lock's: " << error;
  EXPECT_TRUE(DataFolderLock(dir / "missing").MayWrite(dir / "missing")) << "a lock never tried guards nothing";
  engine::AtomicFile::SetFolderCheck({});
}

// The folder removed, and another copy of the game made it again and took
// its lock before this one looked: the folder is that copy's now. This one
// gives its lock up for good and says so once, whether the whole folder or
// the lock file alone went.
TEST(DataFolderLock, AFolderAnotherCopyTookAfterItDisappearedIsGivenUpAndSaidOnce) {
  for (const char* removed : {"folder", "lock file"}) {
    SCOPED_TRACE(removed);
    HeldFolder held;
    const fs::path& folder = held.folder;
    engine::LogCapture& log = held.log;
    DataFolderLock& lock = held.lock;
    if (std::string(removed) == "folder") {
      fs::remove_all(folder);
      fs::create_directory(folder);
    } else {
      fs::remove(folder / "instance.lock");
    }
    std::optional<DataFolderLock> other(folder);
    ASSERT_EQ(other->Result(), Outcome::Taken);
    EXPECT_FALSE(lock.KeepHeld());
    EXPECT_EQ(lock.Result(), Outcome::HeldElsewhere);
    EXPECT_FALSE(lock.Held());
    ASSERT_EQ(Said(log), 1u);
    EXPECT_NE(log.Texts(engine::LogLevel::Warning)[0].find("another copy of the game is using it now"),
              std::string::npos);
    EXPECT_EQ(DataFolderLock(folder).Result(), Outcome::HeldElsewhere) << "the other copy keeps it";
    // Given up for good: not taken back when the other copy ends.
    other.reset();
    EXPECT_FALSE(lock.KeepHeld());
    EXPECT_EQ(lock.Result(), Outcome::HeldElsewhere);
    EXPECT_EQ(Said(log), 1u);
  }
}

// Wired as the game wires it: once another copy holds the remade folder,
// no store of this copy writes there again, not when the game flushes a
// store itself (checked first, as the end of a frame is), not at the end of
// a frame, not on leaving, and not a store registered later; what the other
// copy wrote stays as it wrote it.
TEST_F(DataFolderLockHeld, TheStoresWriteNothingInAFolderAnotherCopyTook) {
  engine::PrefsStore prefs(folder);
  engine::Persistence persistence;
  CheckTheLockBeforeWriting(persistence, lock);
  persistence.Register(prefs);
  prefs.SetBeforeFlush([&persistence] { persistence.CheckBeforeWriting(); });
  engine::Engine engine;
  prefs.SetInt("mine", 1);
  persistence.EndOfFrame(engine);
  ASSERT_NE(TempFolder::ReadText(folder / "prefs.json").find("mine"), std::string::npos);

  fs::remove_all(folder);
  fs::create_directory(folder);
  const DataFolderLock other(folder);
  ASSERT_TRUE(other.Held());
  TempFolder::WriteText(folder / "prefs.json", "{\"theirs\": 2}");

  // The first write after it: a setting's own flush, in the middle of a frame.
  prefs.SetInt("mine", 3);
  EXPECT_TRUE(prefs.Flush()) << "kept in memory, as a store that may not write is";
  EXPECT_TRUE(persistence.StoresInMemory());
  prefs.SetInt("mine", 4);
  persistence.EndOfFrame(engine);
  engine::PrefsStore later(folder);
  persistence.Register(later);
  later.SetInt("later", 5);
  persistence.BeforeLeaving(engine);
  EXPECT_EQ(TempFolder::ReadText(folder / "prefs.json"), "{\"theirs\": 2}");
  EXPECT_EQ(prefs.GetInt("mine"), 4) << "this copy's values live on in memory";
  EXPECT_EQ(Said(log), 1u);
}

}  // namespace
