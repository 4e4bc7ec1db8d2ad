#include "engine/prefs/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "support/TempFolder.h"

namespace {

using dropshaft::test::TempFolder;
using engine::AtomicFile;
namespace fs = std::filesystem;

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
  ASSERT_TRUE(AtomicFile::Write(file, "short", error)) << error;

  std::string contents;
  ASSERT_EQ(AtomicFile::Read(file, contents, error), AtomicFile::ReadStatus::Ok);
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
  EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"data.json"});
}

TEST(AtomicFile, ReadTellsMissingFromUnreadable) {
  TempFolder dir;
  std::string contents, error;
  EXPECT_EQ(AtomicFile::Read(dir / "none", contents, error), AtomicFile::ReadStatus::Missing);
  fs::create_directory(dir / "folder");
  EXPECT_EQ(AtomicFile::Read(dir / "folder", contents, error), AtomicFile::ReadStatus::Failed);
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, MoveAsideKeepsEveryEarlierCopy) {
  TempFolder dir;
  const fs::path file = dir / "prefs.json";
  std::vector<fs::path> moved;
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
