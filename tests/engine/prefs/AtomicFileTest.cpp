/*
 * Checks file replacement, bounded reading, moving a file aside and clearing old temporaries
 * against real entries on disk. Each case works in a temporary folder, acts through AtomicFile,
 * and then looks at the folder itself: which names are there, what they hold, and whether a link
 * is still a link. The hook for finished writes is set on the class rather than on an object, so a
 * test that sets it must also clear it.
 */
#include "engine/prefs/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

using dropshaft::test::TempFolder;
using engine::AtomicFile;
namespace fs = std::filesystem;

// Lists every entry directly in the folder, dot files and subfolders included, so a temporary left
// behind makes a comparison with the expected names fail.
std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(AtomicFile, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
  TempFolder dir;
  const fs::path file = dir / "data.json";
  std::string error;
  ASSERT_TRUE(AtomicFile::Write(file, "a much longer first version", error)) << error;
  // The second text is shorter on purpose of the check: writing over the old bytes without cutting
  // the file would leave the tail of the first version behind "short".
  ASSERT_TRUE(AtomicFile::Write(file, "short", error)) << error;

  std::string contents;
  ASSERT_EQ(AtomicFile::Read(file, contents, error, 1024), AtomicFile::ReadStatus::Ok);
  EXPECT_EQ(contents, "short");
  EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"data.json"});
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, WriteIntoAMissingFolderFailsWithAReason) {
  TempFolder dir;
  std::string error;
  EXPECT_FALSE(AtomicFile::Write(dir / "missing" / "data.json", "x", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(FileNames(dir.Path()).empty());
}

TEST(AtomicFile, WriteOverAFolderFailsAndLeavesNoTemporary) {
  TempFolder dir;
  fs::create_directory(dir / "data.json");
  TempFolder::WriteText(dir / "data.json" / "inside", "x");
  std::string error;
  EXPECT_FALSE(AtomicFile::Write(dir / "data.json", "x", error));
  // Only the folder's own name may remain; a temporary made beside it before the write failed
  // would show up as a second entry.
  EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"data.json"});
}

// The hook is how the browser build persists its in-memory folder: it must
// see every write that succeeded, once the file is in place, and none that
// failed.
TEST(AtomicFile, TheWrittenHookSeesEachSuccessfulWriteWithItsFileInPlace) {
  TempFolder dir;
  std::vector<std::string> seen;
  // The hook reads the file back through the path it is given, so each entry in seen records what
  // was in place at the moment of the call, not just that a call came.
  AtomicFile::SetWrittenHook([&](const fs::path& path) {
    std::string contents, readError;
    AtomicFile::Read(path, contents, readError, 1024);
    seen.push_back(path.filename().string() + "=" + contents);
  });
  std::string error;
  EXPECT_TRUE(AtomicFile::Write(dir / "a.json", "1", error));
  EXPECT_FALSE(AtomicFile::Write(dir / "missing" / "b.json", "2", error));
  EXPECT_TRUE(AtomicFile::Write(dir / "a.json", "3", error));
  // The hook refers to the local seen, so it must be gone before this test returns. The checks
  // above are EXPECT, not ASSERT, so a failure among them still reaches this line. The write of
  // "4" then shows that a cleared hook is not called.
  AtomicFile::SetWrittenHook(nullptr);
  EXPECT_TRUE(AtomicFile::Write(dir / "a.json", "4", error));
  EXPECT_EQ(seen, (std::vector<std::string>{"a.json=1", "a.json=3"}));
}

// What a path can hold, and what a bounded read makes of it. None of these
// may block (a pipe with no writer), read without end (a device) or read
// more than the limit.
TEST(AtomicFile, ReadTakesOnlyARegularFileWithinTheLimit) {
  using Status = AtomicFile::ReadStatus;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Status status;
  };
  // The limit used below is 64 bytes, so 64 passes and 65 is rejected. The link to itself can
  // never be resolved and is rejected, while the link to "gone" resolves to a name that does not
  // exist and counts as missing, like no entry at all.
  const std::vector<Case> cases = {
      {"nothing", [](const fs::path&) {}, Status::Missing},
      {"a file of exactly the limit", [](const fs::path& p) { TempFolder::WriteText(p, std::string(64, 'x')); },
       Status::Ok},
      {"an empty file", [](const fs::path& p) { TempFolder::WriteText(p, ""); }, Status::Ok},
      {"a file one byte over", [](const fs::path& p) { TempFolder::WriteText(p, std::string(65, 'x')); },
       Status::Rejected},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, Status::Rejected},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, Status::Rejected},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, Status::Rejected},
      {"a link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); },
       Status::Rejected},
      {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, Status::Rejected},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink("gone", p); }, Status::Missing},
      // A regular file whose reading fails, even for root: byte 0 of our
      // own address space is never mapped.
      {"a file that fails to read", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); },
       Status::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case makes its entry under the same name, so each needs a folder of its own.
    TempFolder dir;
    const fs::path path = dir / "data.json";
    c.make(path);
    // The text put in beforehand shows that a read which does not succeed clears the caller's
    // string instead of leaving old data in it.
    std::string contents = "left over", error;
    EXPECT_EQ(AtomicFile::Read(path, contents, error, 64), c.status);
    if (c.status == Status::Ok) {
      EXPECT_EQ(contents, TempFolder::ReadText(path));
    } else {
      EXPECT_TRUE(contents.empty());
    }
    if (c.status == Status::Rejected || c.status == Status::Failed) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(AtomicFile, MoveAsideMovesALinkAsALinkAndLeavesItsTargetAlone) {
  TempFolder dir;
  TempFolder::WriteText(dir / "target", "the target's own data");
  fs::create_symlink(dir / "target", dir / "prefs.json");
  std::string error;
  const auto aside = AtomicFile::MoveAside(dir / "prefs.json", error);
  ASSERT_TRUE(aside) << error;
  EXPECT_TRUE(fs::is_symlink(*aside));
  EXPECT_EQ(fs::read_symlink(*aside), dir / "target");
  EXPECT_EQ(TempFolder::ReadText(dir / "target"), "the target's own data");
  // symlink_status looks at the entry itself. Following the link would ask about its target
  // instead, and could miss a link left behind.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "prefs.json")));
}

TEST(AtomicFile, MoveAsideKeepsEveryEarlierCopy) {
  TempFolder dir;
  const fs::path file = dir / "prefs.json";
  std::vector<fs::path> moved;
  // The same name is moved aside three times in quick succession, so each move must find a name
  // not yet taken. If two moves chose the same one, an earlier text would be lost and the reads at
  // the end would differ.
  for (const char* text : {"first", "second", "third"}) {
    TempFolder::WriteText(file, text);
    std::string error;
    const auto aside = AtomicFile::MoveAside(file, error);
    ASSERT_TRUE(aside.has_value()) << error;
    EXPECT_EQ(aside->parent_path(), dir.Path());
    EXPECT_EQ(aside->filename().string().rfind("prefs.json.corrupt-", 0), 0u) << *aside;
    moved.push_back(*aside);
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(TempFolder::ReadText(moved[0]), "first");
  EXPECT_EQ(TempFolder::ReadText(moved[1]), "second");
  EXPECT_EQ(TempFolder::ReadText(moved[2]), "third");
}

}  // namespace

namespace {
// A write killed midway leaves its temporary file; the next load clears the
// old ones and leaves alone what may be another process's write in progress.
TEST(AtomicFile, StaleTemporariesOfAKilledWriteAreRemovedAndFreshOnesKept) {
  namespace fs = std::filesystem;
  TempFolder dir;
  const fs::path file = dir / "prefs.json";
  TempFolder::WriteText(file, "{}");
  TempFolder::WriteText(dir / ".prefs.json.tmp-old111", "{\"half");
  TempFolder::WriteText(dir / ".prefs.json.tmp-new222", "{\"ha");
  TempFolder::WriteText(dir / ".other.json.tmp-old333", "x");  // another file's: not ours to judge
  // Age is judged by the modification time, so the test sets it back instead of waiting. The other
  // file's temporary is made just as old, which leaves its name as the only reason to keep it.
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(dir / ".prefs.json.tmp-old111", hourAgo);
  fs::last_write_time(dir / ".other.json.tmp-old333", hourAgo);

  EXPECT_EQ(engine::AtomicFile::RemoveStaleTemporaries(file), 1);
  EXPECT_FALSE(fs::exists(dir / ".prefs.json.tmp-old111"));
  EXPECT_TRUE(fs::exists(dir / ".prefs.json.tmp-new222")) << "young: perhaps a write in progress";
  EXPECT_TRUE(fs::exists(dir / ".other.json.tmp-old333"));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(engine::AtomicFile::RemoveStaleTemporaries(dir / "missing" / "prefs.json"), 0) << "no folder, no error";
}
}  // namespace
