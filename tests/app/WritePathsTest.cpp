// Where the game writes: an export (--record, --screenshot) goes only to a
// regular file, never into a device, a pipe, a folder or the data folder's
// own files; a write that fails is exit 1 with one line; a font named as a
// pipe is passed over without waiting; the data folder's leftover
// temporaries go at start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "support/TempFolder.h"

namespace dropshaft {
namespace {

using test::Outcome;
using test::RunProgram;
using test::TempFolder;
namespace fs = std::filesystem;

// Counts lines rather than occurrences, so a line that holds the text twice still adds one. A
// result of 1 therefore means that the message was printed on a single line.
std::size_t Containing(const std::vector<std::string>& lines, const std::string& text) {
  std::size_t n = 0;
  for (const auto& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

class WritePaths : public ::testing::Test {
 protected:
  // The common options come first and a test's own follow. Runs within one test share the same
  // data folder, so a later run finds what an earlier one stored there.
  Outcome Run(std::vector<std::string> args, const std::string& env = "", const std::string& frames = "30") {
    std::vector<std::string> all{"--headless", "--frames", frames, "--data-dir", data.string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(scratch, all, env);
  }
  TempFolder scratch;
  // Must stay below `scratch`, because members are initialised in the order of declaration and
  // this path is built from that one. It only names the folder and does not create it.
  fs::path data = scratch / "data";
};

TEST_F(WritePaths, AnExportIsRefusedWhereNoRegularFileStandsAndNothingThereChanges) {
  const fs::path fifo = scratch / "pipe";
  // Nothing opens the other end of this pipe, so a program that opened it for writing in the
  // ordinary blocking way would hang here instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(scratch / "folder");
  // A first run, so the data folder holds its stores.
  ASSERT_EQ(Run({}).exitCode, 0);
  const std::string prefs = TempFolder::ReadText(data / "prefs.json");
  // `says` is the part of the error line that tells one refusal from another. The last path leads
  // through "..", so an exact comparison with the file's direct path would not match it.
  const struct {
    const char* name;
    std::string path;
    const char* says;
  } cases[] = {
      {"a device", "/dev/null", "a device"},
      {"a full device", "/dev/full", "a device"},
      {"a named pipe", fifo.string(), "a named pipe"},
      {"a folder", (scratch / "folder").string(), "a folder"},
      {"the preference store", (data / "prefs.json").string(), "data folder"},
      {"the lock", (data / "instance.lock").string(), "data folder"},
      {"the best run, by a roundabout path", (data / ".." / "data" / "best-run.json").string(), "data folder"},
  };
  for (const auto& c : cases) {
    for (const char* option : {"--record", "--screenshot"}) {
      SCOPED_TRACE(std::string(c.name) + " " + option);
      const Outcome o = Run({option, c.path});
      // Exit code 2 is for a target refused as such; a write that was attempted and failed gives
      // 1, as the next test checks.
      EXPECT_EQ(o.exitCode, 2);
      ASSERT_EQ(Containing(o.errLines, "dropshaft: "), 1u);
      EXPECT_EQ(Containing(o.errLines, c.says), 1u);
    }
  }
  struct stat st{};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is still the device";
  // lstat looks at the name itself without following links, so a link put in the pipe's place
  // would be noticed too.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(TempFolder::ReadText(data / "prefs.json"), prefs);
}

TEST_F(WritePaths, AWriteThatFailsIsExitOneWithOneLine) {
  const std::string missing = (scratch / "no-such-folder" / "out").string();
  const Outcome shot = Run({"--screenshot", missing + ".png"});
  EXPECT_EQ(shot.exitCode, 1);
  EXPECT_EQ(Containing(shot.errLines, "could not be saved"), 1u);
  EXPECT_EQ(Containing(shot.errLines, "Screenshot saved"), 0u) << "never said to be saved";

  // A short run that ends by itself (no ads, so no continue) and is recorded.
  const Outcome record =
      Run({"--autoplay", "--seed", "12", "--ads", "unsupported", "--record", missing + ".json"}, "", "3000");
  EXPECT_EQ(record.exitCode, 1);
  EXPECT_EQ(Containing(record.errLines, "could not be written"), 1u);
  // The missing parent folder must not be made on the way to failing.
  EXPECT_FALSE(fs::exists(scratch / "no-such-folder"));
}

TEST_F(WritePaths, AnExportReplacesARegularFileWhole) {
  TempFolder::WriteText(scratch / "shot.png", "old");
  const Outcome o = Run({"--screenshot", (scratch / "shot.png").string()});
  EXPECT_EQ(o.exitCode, 0);
  const std::string png = TempFolder::ReadText(scratch / "shot.png");
  // Stops the test before substr, which throws when its start lies past the end of the string. A
  // PNG file opens with an eight-byte signature whose second to fourth bytes are the letters
  // checked below.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Looks at the folder the picture went to, where a temporary would stand if it had been left
  // beside its target. The iterator does not go down into the data folder.
  for (const auto& entry : fs::directory_iterator(scratch.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(WritePaths, AFontNamedAsAPipeIsPassedOverWithoutWaiting) {
  const fs::path fifo = scratch / "font.ttf";
  // With no writer on this pipe, an ordinary open for reading would block and the run would never
  // end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Outcome o = Run({"--screenshot", (scratch / "shot.png").string()}, "DROPSHAFT_FONT=" + test::Quote(fifo.string()));
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(Containing(o.errLines, "DROPSHAFT_FONT names"), 1u);
}

TEST_F(WritePaths, LeftoverTemporariesOfEveryStoreGoAtStart) {
  fs::create_directories(data);
  const std::vector<std::string> leftovers{".last-run.json.tmp-a1B2c3", ".prefs.json.tmp-XyZ123", ".daily.json.tmp-000000"};
  for (const auto& name : leftovers) TempFolder::WriteText(data / name, "half a write");
  // Holds ".tmp-" but has neither the leading dot nor a store's file name, so a sweep that matched
  // on ".tmp-" alone would wrongly delete it.
  TempFolder::WriteText(data / "notes.tmp-keep", "not ours");
  ASSERT_EQ(Run({}).exitCode, 0);
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(data / name)) << name;
  EXPECT_TRUE(fs::exists(data / "notes.tmp-keep"));
}

}  // namespace
}  // namespace dropshaft
