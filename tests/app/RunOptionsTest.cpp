/*
 * Hands argument lists straight to ParseRunOptions, without starting the program, and checks the
 * two shapes of its answer. Either options is filled and the run can go ahead, or it is empty and
 * exitCode says how to end, with the text in error for a bad command line and in output for help
 * and version. The tests also cover what the parser takes from outside its arguments: the
 * DROPSHAFT_SERVER variable, which belongs to the whole process and so is cleared around its use,
 * and the file system behind --data-dir.
 */
#include "app/RunOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

using dropshaft::AdsMode;
using dropshaft::ParseRunOptions;
using dropshaft::ServicesMode;
using Args = std::vector<std::string>;
using dropshaft::test::TempFolder;
namespace fs = std::filesystem;

TEST(RunOptions, NoArgumentsMeanAWindowedRunWithTheDefaults) {
  const auto parsed = ParseRunOptions({});
  // ASSERT rather than EXPECT, because the next line dereferences options and must not run when it
  // is empty.
  ASSERT_TRUE(parsed.options);
  const auto& o = *parsed.options;
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.frames);
  EXPECT_FALSE(o.seconds);
  EXPECT_FALSE(o.fixedFrameTime);
  EXPECT_FALSE(o.seed);
  EXPECT_EQ(o.windowWidth, 540);
  EXPECT_EQ(o.windowHeight, 960);
  EXPECT_EQ(o.services, ServicesMode::Local);
  EXPECT_EQ(o.ads, AdsMode::Local);
  EXPECT_EQ(o.logLevel, engine::LogLevel::Info);
}

TEST(RunOptions, EveryOptionIsRead) {
  // Each value differs from the default checked above, so an option that was accepted but ignored
  // would show. The seed is 2^64 - 1, the largest an unsigned 64-bit number holds; one more is
  // among the refused command lines below.
  const auto parsed =
      ParseRunOptions({"--headless", "--frames", "120", "--seconds", "2.5", "--fixed-dt", "--screenshot", "/tmp/a.png",
                       "--data-dir", "/tmp/d", "--seed", "18446744073709551615", "--log-level", "warn", "--window",
                       "720x1280", "--services", "offline", "--ads", "fail"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const auto& o = *parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  // Exact comparison works here because 2.5 has an exact binary form; a value such as 0.1 would
  // depend on how it is rounded.
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_TRUE(o.fixedFrameTime);
  EXPECT_EQ(o.screenshot, "/tmp/a.png");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.seed, 18446744073709551615ULL);
  EXPECT_EQ(o.logLevel, engine::LogLevel::Warning);
  EXPECT_EQ(o.windowWidth, 720);
  EXPECT_EQ(o.windowHeight, 1280);
  EXPECT_EQ(o.services, ServicesMode::Offline);
  EXPECT_EQ(o.ads, AdsMode::Fail);
}

TEST(RunOptions, NamedChoicesMapToTheirModes) {
  struct Case {
    Args args;
    engine::LogLevel level;
    AdsMode ads;
  };
  // trace and debug are accepted but give Info. Rows that leave --ads out expect Local, its
  // default.
  const Case cases[] = {
      {{"--log-level", "trace", "--ads", "unsupported"}, engine::LogLevel::Info, AdsMode::Unsupported},
      {{"--log-level", "debug", "--ads", "local"}, engine::LogLevel::Info, AdsMode::Local},
      {{"--log-level", "error"}, engine::LogLevel::Error, AdsMode::Local},
      {{"--seed", "0"}, engine::LogLevel::Info, AdsMode::Local},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseRunOptions(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->logLevel, c.level);
    EXPECT_EQ(parsed.options->ads, c.ads);
  }
  // The last row above parsed these same arguments, and a failed ASSERT there would have left the
  // test, so options is filled here.
  EXPECT_EQ(ParseRunOptions({"--seed", "0"}).options->seed, 0u) << "0 is a seed, not the absence of one";
}

// The row with --services online and no --server is an error only while the environment names no
// server either, so the variable has to be cleared before the table is run.
TEST(RunOptions, BadCommandLinesGiveOneLineAndExitCodeTwo) {
  ::unsetenv("DROPSHAFT_SERVER");
  // Several rows sit just past a limit or differ little from a good line: 18446744073709551616 is
  // 2^64, one too many for a seed, and 540X960 fails on its capital X. Others are well formed but
  // clash, such as --verify with --frames, or --services local with --server. Switches like
  // --headless refuse a value, and an empty path is refused too.
  const Args cases[] = {
      {"--bogus"},
      {"extra"},
      {"--frames"},
      {"--frames", "0"},
      {"--frames", "-3"},
      {"--frames", "1.5"},
      {"--frames", "ten"},
      {"--seconds", "0"},
      {"--seconds", "-1"},
      {"--seconds", "nan"},
      {"--seconds", "inf"},
      {"--seed", "-1"},
      {"--seed", "18446744073709551616"},
      {"--seed", "12abc"},
      {"--log-level", "verbose"},
      {"--window", "540"},
      {"--window", "x960"},
      {"--window", "540x"},
      {"--window", "-540x960"},
      {"--window", "540X960"},
      {"--window", "50x960"},
      {"--window", "540x99999"},
      {"--window", "99999999999x960"},
      {"--window", "7681x960"},
      {"--window", "7680x7680"},
      {"--window", "540x960\n\x1b[2J"},
      {"--verify", "run.json", "--frames", "100"},
      {"--verify", "run.json", "--seconds", "10"},
      {"--services", "online"},
      {"--server", "ftp://127.0.0.1"},
      {"--server", "http://"},
      {"--server", "http:///v1"},
      {"--server", "http://127.0.0.1:8080/?x=1"},
      {"--server", "http://user@127.0.0.1"},
      {"--server", "http://127.0.0.1 8080"},
      {"--services", "local", "--server", "http://127.0.0.1:8080"},
      {"--ads", "maybe"},
      {"--headless=yes"},
      {"--autoplay=banana"},
      {"--fixed-dt=0"},
      {"--data-dir", ""},
      {"--screenshot", ""},
  };
  for (const Args& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto parsed = ParseRunOptions(args);
    EXPECT_FALSE(parsed.options);
    // Checked against both the constant and the number, so changing the constant's value fails the
    // test: scripts see the 2.
    EXPECT_EQ(parsed.exitCode, dropshaft::UsageExitCode);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_FALSE(parsed.error.empty());
    // The window row with a line break in it makes this matter: an error that quoted it raw would
    // span two lines.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    // rfind with position 0 can match only at the start, so this means "begins with".
    EXPECT_EQ(parsed.error.rfind("dropshaft: ", 0), 0u) << parsed.error;
  }
}

TEST(RunOptions, OnlinePlayNamesItsServerOnTheCommandLineOrInTheEnvironment) {
  ::unsetenv("DROPSHAFT_SERVER");
  auto parsed = ParseRunOptions({"--services", "online", "--server", "http://127.0.0.1:8080", "--name", "Ada"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->services, ServicesMode::Online);
  EXPECT_EQ(parsed.options->server, "http://127.0.0.1:8080");
  EXPECT_EQ(parsed.options->playerName, "Ada");
  // --server alone is enough.
  parsed = ParseRunOptions({"--server", "https://dropshaft.example/"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->services, ServicesMode::Online);

  ::setenv("DROPSHAFT_SERVER", "http://127.0.0.1:9000", 1);
  // No --server here, so the address can come only from the variable set just above.
  parsed = ParseRunOptions({"--services", "online"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->server, "http://127.0.0.1:9000");
  // The environment names a server; it does not switch the game online.
  parsed = ParseRunOptions({});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->services, ServicesMode::Local);
  ::unsetenv("DROPSHAFT_SERVER");
}

// --data-dir must name a folder, or a path where one can be made: anything
// else would mean a run whose progress is silently thrown away. A folder
// that exists but cannot be written is the run's business, not a usage error.
TEST(RunOptions, ADataDirThatCanNeverBeAFolderIsAUsageError) {
  TempFolder dir;
  TempFolder::WriteText(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "folder", dir / "link");
  fs::create_directory(dir / "locked");
  // Leaves the owner read and search rights but no write, for the folder that exists and cannot be
  // written.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    fs::path path;
    bool usable;
  };
  // What decides is the nearest part of the path that exists: new/and/deeper hangs from a real
  // folder and passes, while file/sub/deeper hangs from a plain file and fails. /dev/null exists
  // but is neither a folder nor a regular file, so asking only for "not a regular file" would let
  // it through.
  const Case cases[] = {
      {dir / "folder", true},
      {dir / "link", true},
      {dir / "folder" / "new", true},
      {dir / "new" / "and" / "deeper", true},
      {dir / "locked", true},
      {dir / "file", false},
      {dir / "file" / "sub", false},
      {dir / "file" / "sub" / "deeper", false},
      {"/dev/null", false},
      {"/dev/null/sub", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto parsed = ParseRunOptions({"--data-dir", c.path.string()});
    EXPECT_EQ(parsed.options.has_value(), c.usable) << parsed.error;
    if (c.usable) continue;
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("--data-dir"), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("not a folder"), std::string::npos) << parsed.error;
  }
  EXPECT_EQ(TempFolder::ReadText(dir / "file"), "x") << "looking makes nothing";
  // new/and/deeper was accepted above, yet parsing must not have created even its first folder.
  EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST(RunOptions, HelpAndVersionPrintAndEndWithSuccess) {
  // Empty options alone does not mean failure: here the exit code is 0, and the text is in output,
  // not error.
  const auto help = ParseRunOptions({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, 0);
  // The list is kept by hand, so a new option is checked in the help text only once it is added
  // here.
  for (const char* option : {"--headless", "--frames", "--seconds", "--fixed-dt", "--screenshot", "--data-dir",
                             "--seed", "--log-level", "--window", "--services", "--ads", "--version"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;

  const auto version = ParseRunOptions({"--version"});
  EXPECT_FALSE(version.options);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("dropshaft ", 0), 0u) << version.output;
}

}  // namespace
