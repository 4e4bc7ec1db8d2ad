/*
 * Checks how the data folder's path is chosen from an explicit folder, the environment or the
 * user's account, and how missing folders are made. The environment belongs to the whole process,
 * so each change goes through a guard that puts the old value back when its scope ends.
 */
#include "engine/prefs/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "support/TempFolder.h"

namespace {

using dropshaft::test::TempFolder;
using engine::DataFolder;
namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and restores it.
class ScopedEnv {
 public:
  // Copies the old value before changing it, since setenv may invalidate the pointer getenv
  // returned. A null value unsets the variable. The name is kept as a pointer and must outlive the
  // guard.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolder, LocateFollowsTheCommandLineThenXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* explicitFolder;
    std::optional<std::string> expected;
  };
  // The relative XDG path is passed over in favour of HOME, just as an unset one is; an absolute
  // one gets the application's name appended.
  const Case cases[] = {
      {"/xdg", "/home/p", "/given", "/given"},
      {"/xdg", "/home/p", "", "/xdg/dropshaft"},
      {"relative/xdg", "/home/p", "", "/home/p/.local/share/dropshaft"},
      {"", "/home/p", "", "/home/p/.local/share/dropshaft"},
      {nullptr, "/home/p", "", "/home/p/.local/share/dropshaft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + c.explicitFolder);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    const auto found = DataFolder::Locate("dropshaft", c.explicitFolder);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->string(), *c.expected);
  }
}

TEST(DataFolder, LocateWithoutHomeFallsBackToTheAccount) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const auto found = DataFolder::Locate("dropshaft");
  // The account database has a home folder for the test user on any sane machine.
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->is_absolute());
  EXPECT_EQ(found->filename(), "dropshaft");
}

TEST(DataFolder, EnsureCreatesEveryMissingLevelPrivately) {
  TempFolder dir;
  const fs::path folder = dir / "a" / "b" / "c";
  std::string error;
  ASSERT_TRUE(DataFolder::Ensure(folder, error)) << error;
  EXPECT_TRUE(fs::is_directory(folder));
  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask 077 picks out the group and other bits, so 0700 passes and 0755 does not.
  EXPECT_EQ(st.st_mode & 077, 0u) << "a new data folder is private";
  EXPECT_TRUE(DataFolder::Ensure(folder, error)) << "an existing folder is fine";
  EXPECT_TRUE(DataFolder::Ensure(dir / "a" / "b" / "c" / "", error)) << "a trailing slash is fine";
}

TEST(DataFolder, EnsureFailsUnderARegularFile) {
  TempFolder dir;
  TempFolder::WriteText(dir / "file", "x");
  std::string error;
  EXPECT_FALSE(DataFolder::Ensure(dir / "file" / "sub", error));
  // This is the system's own text for ENOTDIR, so the check depends on messages being in English.
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  EXPECT_FALSE(DataFolder::Ensure(dir / "file", error));
}

}  // namespace
