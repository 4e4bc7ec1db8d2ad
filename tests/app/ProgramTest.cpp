// Runs the built program the way a player or a script would, headless.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"
#include "engine/prefs/DataFolderLock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/profile/ScoreController.h"
#include "support/TempFolder.h"

namespace {

using dropshaft::test::Outcome;
using dropshaft::test::Lines;
using dropshaft::test::Quote;
using dropshaft::test::RunProgram;
using dropshaft::test::TempFolder;
namespace fs = std::filesystem;

// The log's warning and error lines (the log writes to stderr).
std::vector<std::string> ProblemLines(const Outcome& o) {
  std::vector<std::string> lines;
  for (const auto& line : o.errLines)
    if (line.rfind("[warning]", 0) == 0 || line.rfind("[error]", 0) == 0) lines.push_back(line);
  return lines;
}

// Whether this machine lets a program run with a private view of the file
// system (a mount namespace), in which the system's fonts can be hidden or
// a folder made read-only whoever the user is.
bool CanMakeMountNamespace() {
  return std::system("unshare --mount --map-root-user sh -c 'mount -t tmpfs none /usr/share/fonts' >/dev/null 2>&1") ==
         0;
}

// The env prefix that runs the program with `folder` mounted read-only.
std::string ReadOnly(const fs::path& folder) {
  const std::string f = Quote(folder.string());
  return "env unshare --mount --map-root-user sh -c 'mount --bind " + f + " " + f + " && mount -o remount,ro,bind " +
         f + " " + f + " && exec \"$0\" \"$@\"'";
}

TEST(Program, HeadlessRunDrawsTheMenuAndKeepsItsData) {
  TempFolder scratch;
  const fs::path shot = scratch / "shot.png";
  const fs::path data = scratch / "data";
  const Outcome o =
      RunProgram(scratch, {"--headless", "--frames", "60", "--screenshot", shot.string(), "--data-dir", data.string()});
  ASSERT_EQ(o.exitCode, 0) << o.out;
  EXPECT_TRUE(fs::is_directory(data)) << "the data folder is made at start";

  SDL_Surface* loaded = IMG_Load(shot.string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, 540);
  EXPECT_EQ(image->h, 960);
  auto pixel = [image](int x, int y) {
    const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_EQ(pixel(3, 3), 0x14141F) << "the menu's background, once the fade-in is over";
  EXPECT_EQ(pixel(150, 430), 0x2EC4B6) << "the play button";
  SDL_FreeSurface(image);
}

// The autopilot's whole game, from the menu through a run with its continues
// and back, ends in one summary line; the same seed gives the same line.
TEST(Program, AnAutopilotRunIsRepeatableAndEndsWithItsSummary) {
  TempFolder scratch;
  auto summaryOf = [&](const std::string& seed, const std::string& data) {
    const Outcome o = RunProgram(scratch, {"--headless", "--autoplay", "--fixed-dt", "--seconds", "300", "--seed", seed,
                                           "--data-dir", (scratch / data).string()});
    EXPECT_EQ(o.exitCode, 0);
    return o.out;
  };
  const std::string a = summaryOf("7", "a");
  const std::string b = summaryOf("7", "b");
  const std::string c = summaryOf("8", "c");
  ASSERT_EQ(a.rfind("summary ", 0), 0u) << a;
  for (const char* key : {" frames=", " rows=", " score=", " stored=", " best=", " combo=", " lost=", " runs=",
                          " continues=", " scene=", " signed_in=", " achievements="})
    EXPECT_NE(a.find(key), std::string::npos) << key << " in " << a;
  EXPECT_NE(a.find(" runs=1 "), std::string::npos) << "one run was asked for: " << a;
  auto field = [&](const std::string& key) {
    const auto at = a.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::stoi(a.substr(at + key.size() + 2));
  };
  // One run from a fresh data folder: its last store is the best there is,
  // and the score on screen can only be higher (a combo counted up after).
  EXPECT_EQ(field("stored"), field("best")) << a;
  EXPECT_GE(field("score"), field("stored")) << a;
  EXPECT_NE(a.find(" scene=0 "), std::string::npos) << "the run ends back at the menu: " << a;
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// The usual data folder that cannot be made (here $XDG_DATA_HOME is a file):
// one warning, and the whole game plays with its data in memory.
TEST(Program, AnUnusableDataFolderIsOneWarningAndTheRunGoesOn) {
  TempFolder scratch;
  TempFolder::WriteText(scratch / "file", "not a folder");
  const Outcome o = RunProgram(scratch, {"--headless", "--autoplay", "--fixed-dt", "--seconds", "300", "--seed", "7"},
                               "env XDG_DATA_HOME=" + Quote((scratch / "file").string()));
  EXPECT_EQ(o.exitCode, 0);
  int warnings = 0;  // the log writes to stderr
  for (const auto& line : o.errLines)
    if (line.find("preferences are kept in memory") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(ProblemLines(o).size(), 1u) << "nothing else complains, the stores stay quiet";
  EXPECT_EQ(o.out.rfind("summary ", 0), 0u) << o.out;
  EXPECT_EQ(o.out.find(" best=0 "), std::string::npos) << "a best score was kept: " << o.out;
  EXPECT_EQ(TempFolder::ReadText(scratch / "file"), "not a folder");
}

// A --data-dir that can never be a folder is a mistake on the command line:
// one line, exit 2, before anything is played or written.
TEST(Program, ADataDirThatCanNeverBeAFolderIsAUsageError) {
  TempFolder scratch;
  TempFolder::WriteText(scratch / "file", "not a folder");
  for (const fs::path& dir : {scratch / "file", scratch / "file" / "data", fs::path("/dev/null")}) {
    SCOPED_TRACE(dir.string());
    const Outcome o = RunProgram(scratch, {"--headless", "--frames", "10", "--data-dir", dir.string()});
    EXPECT_EQ(o.exitCode, 2);
    ASSERT_EQ(o.errLines.size(), 1u);
    EXPECT_EQ(o.errLines[0].rfind("dropshaft: --data-dir", 0), 0u) << o.errLines[0];
    EXPECT_NE(o.errLines[0].find(dir.string()), std::string::npos) << o.errLines[0];
    EXPECT_TRUE(o.out.empty());
  }
  EXPECT_EQ(TempFolder::ReadText(scratch / "file"), "not a folder");
}

// A data folder that exists but cannot be written: what it holds is read,
// each store says once that it keeps its changes in memory, the files stay
// as they were and the game plays on.
TEST(Program, AReadOnlyDataFolderIsReadAndTheRunKeepsItsChangesInMemory) {
  if (!CanMakeMountNamespace()) GTEST_SKIP() << "unshare cannot make a mount namespace here";
  TempFolder scratch;
  const fs::path data = scratch / "data";
  const std::vector<std::string> game{"--headless", "--autoplay", "--fixed-dt", "--seconds", "300", "--data-dir",
                                      data.string()};
  auto bestOf = [](const std::string& summary) {
    const auto at = summary.find(" best=");
    return at == std::string::npos ? -1 : std::stoi(summary.substr(at + 6));
  };
  auto withSeed = [&](const char* seed) {
    auto args = game;
    args.insert(args.end(), {"--seed", seed});
    return args;
  };
  const Outcome first = RunProgram(scratch, withSeed("7"));
  ASSERT_EQ(first.exitCode, 0);
  const int storedBest = bestOf(first.out);
  ASSERT_GT(storedBest, 0) << first.out;
  const std::string prefsBefore = TempFolder::ReadText(data / "prefs.json");
  const std::string servicesBefore = TempFolder::ReadText(data / "services.json");

  const Outcome o = RunProgram(scratch, withSeed("8"), ReadOnly(data));
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_GE(bestOf(o.out), storedBest) << "the stored best was read: " << o.out;
  const auto problems = ProblemLines(o);
  ASSERT_EQ(problems.size(), 1u) << "one line for the folder, not one per store";
  EXPECT_NE(problems[0].find("kept in memory"), std::string::npos) << problems[0];
  EXPECT_EQ(TempFolder::ReadText(data / "prefs.json"), prefsBefore);
  EXPECT_EQ(TempFolder::ReadText(data / "services.json"), servicesBefore);
}

// Whether process `pid` holds an flock, as the kernel lists them: looking
// does not take the lock, so it cannot race with the process taking it.
bool HoldsAnFlock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  const std::string tag = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("FLOCK") != std::string::npos && line.find(tag) != std::string::npos) return true;
  return false;
}

// Lets a stopped copy go on and ends it with Ctrl+C (a normal end, with
// its final saves): its exit status, or -1 when it did not exit.
int EndStopped(pid_t pid) {
  kill(pid, SIGCONT);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stops the process and waits until it is stopped (a signal is delivered
// after kill returns).
void Stop(pid_t pid) {
  kill(pid, SIGSTOP);
  for (int i = 0; i < 1000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Whether the process has a store's file open for writing (an atomic write's
// ".<name>.tmp-" file): stopped there, it is in the middle of a write that
// began before any change the test makes to its folder.
bool IsWritingAStore(pid_t pid) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.filename().string().find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

// The best score that the data folder holds, as the game loads it, read
// from a copy so that reading cannot change the folder.
int StoredBest(const fs::path& data) {
  TempFolder copy;
  if (fs::exists(data / "prefs.json")) fs::copy_file(data / "prefs.json", copy / "prefs.json");
  engine::PrefsStore store(copy.Path());
  engine::ScopedPlayerPrefs use(store);
  dropshaft::ScoreController::Forget();
  const int best = dropshaft::ScoreController::Score();
  dropshaft::ScoreController::Forget();
  return best;
}

// Two copies of the game on one folder, as a player who opens it twice
// has: the first holds the folder; the second, while the first is paused
// (SIGSTOP, as the system may), plays a whole game that reads the stored
// best but writes nothing; the first then ends normally. Nothing the two do
// lowers the stored best, and once both are gone the next copy writes again.
TEST(Program, ASecondCopyOnTheSameFolderReadsButNeverWrites) {
  TempFolder scratch;
  const fs::path data = scratch / "data";
  auto game = [&](const char* seed) {
    return std::vector<std::string>{"--headless", "--autoplay", "--fixed-dt", "--seconds", "300",
                                    "--seed",     seed,         "--data-dir", data.string()};
  };
  auto bestOf = [](const std::string& summary) {
    const auto at = summary.find(" best=");
    return at == std::string::npos ? -1 : std::stoi(summary.substr(at + 6));
  };
  const Outcome seeded = RunProgram(scratch, game("7"));
  ASSERT_EQ(seeded.exitCode, 0);
  const int stored = StoredBest(data);
  ASSERT_GT(stored, 0);
  ASSERT_EQ(stored, bestOf(seeded.out));

  // The first copy: in the menu, for far longer than the test lasts.
  const std::vector<std::string> args{DROPSHAFT_PROGRAM, "--headless", "--fixed-dt", "--seconds", "100000",
                                      "--data-dir",      data.string(), "--log-level", "error"};
  const pid_t first = dropshaft::test::SpawnQuietly(args);
  ASSERT_NE(first, -1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!HoldsAnFlock(first) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool locked = HoldsAnFlock(first);
  Stop(first);
  auto endFirst = [&] { return EndStopped(first); };
  if (!locked) {
    endFirst();
    FAIL() << "the first copy never took the folder's lock";
  }

  const std::string prefsBefore = TempFolder::ReadText(data / "prefs.json");
  const std::string servicesBefore = TempFolder::ReadText(data / "services.json");
  const Outcome second = RunProgram(scratch, game("8"));
  EXPECT_EQ(second.exitCode, 0);
  const auto problems = ProblemLines(second);
  ASSERT_EQ(problems.size(), 1u) << "one line for the folder, none from the stores";
  EXPECT_NE(problems[0].find("Another copy of the game is using the data folder"), std::string::npos)
      << problems[0];
  EXPECT_GE(bestOf(second.out), stored) << "the stored best was read: " << second.out;
  EXPECT_EQ(TempFolder::ReadText(data / "prefs.json"), prefsBefore);
  EXPECT_EQ(TempFolder::ReadText(data / "services.json"), servicesBefore);

  EXPECT_EQ(endFirst(), 0);
  EXPECT_EQ(StoredBest(data), stored);

  const Outcome after = RunProgram(scratch, game("8"));
  EXPECT_EQ(after.exitCode, 0);
  EXPECT_TRUE(ProblemLines(after).empty()) << ProblemLines(after)[0];
  EXPECT_EQ(StoredBest(data), std::max(stored, bestOf(after.out)));
}

// The folder removed while the game plays, and another copy of the game
// made it again and took its lock before this one looked (the first copy
// paused meanwhile, SIGSTOP, as the system may): the folder is that copy's.
// The first says so in one line, plays on, ends normally with its final
// saves, and writes nothing there: not its runs, not its stores.
TEST(Program, AFolderAnotherCopyTookWhileTheGameRanGetsNothingWrittenByIt) {
  TempFolder scratch;
  const fs::path data = scratch / "data";
  const fs::path err = scratch / "first-stderr.txt";
  const std::vector<std::string> args{DROPSHAFT_PROGRAM, "--headless", "--autoplay", "--runs", "100000",
                                      "--seconds", "100000", "--seed", "7", "--data-dir", data.string()};
  const pid_t first = dropshaft::test::SpawnQuietly(args, err);
  ASSERT_NE(first, -1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(HoldsAnFlock(first) && fs::exists(data / "prefs.json")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Stop(first);
  // A write under way when it stopped would finish into whatever folder is
  // there then: the copy is stopped again between writes.
  for (int tries = 0; tries < 200 && IsWritingAStore(first); ++tries) {
    kill(first, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Stop(first);
  }
  auto endFirst = [&] { return EndStopped(first); };
  if (!HoldsAnFlock(first)) {
    endFirst();
    FAIL() << "the first copy never took the folder's lock";
  }

  fs::remove_all(data);
  fs::create_directory(data);
  const engine::DataFolderLock other(data);
  ASSERT_TRUE(other.Held());
  const std::string theirs = "{\"theirs\": 1}\n";
  TempFolder::WriteText(data / "prefs.json", theirs);
  // Let it play on a while (its runs end and are kept), then end it.
  kill(first, SIGCONT);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(endFirst(), 0);

  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(data)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"instance.lock", "prefs.json"}));
  EXPECT_EQ(TempFolder::ReadText(data / "prefs.json"), theirs);
  std::vector<std::string> said;
  for (const auto& line : Lines(TempFolder::ReadText(err)))
    if (line.find("data folder") != std::string::npos) said.push_back(line);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("another copy of the game is using it now"), std::string::npos) << said[0];
}

TEST(Program, BadOptionsExitWithTwoAndOneLine) {
  TempFolder scratch;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"--frames", "0"}, {"--window", "big"}}) {
    const Outcome o = RunProgram(scratch, args);
    EXPECT_EQ(o.exitCode, 2) << args[0];
    ASSERT_EQ(o.errLines.size(), 1u) << args[0];
    EXPECT_TRUE(o.out.empty());
  }
}

// The program runs headless work itself and hands a run that needs a
// window, a picture or the network to the SDL program beside it: a copy of
// the program alone in a folder still plays, replays and verifies headless,
// and says what is missing for the rest.
TEST(Program, HeadlessWorkNeedsNothingBesideTheProgramAndTheRestSaysWhatIsMissing) {
  TempFolder scratch;
  const fs::path alone = scratch / "alone" / "dropshaft";
  fs::create_directories(alone.parent_path());
  fs::copy_file(DROPSHAFT_PROGRAM, alone);
  const std::string data = (scratch / "data").string();
  const fs::path record = scratch / "run.json";
  const Outcome played = RunProgram(
      scratch, {"--headless", "--autoplay", "--seed", "2", "--record", record.string(), "--data-dir", data}, "",
      alone.string());
  ASSERT_EQ(played.exitCode, 0);
  // A verification stands on the replay alone: the player's folder (which
  // now holds this run's best score, achievements and settings) is neither
  // read nor written, and the verdict is the one without any folder.
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.is_regular_file()) before.emplace_back(entry.path().filename(), TempFolder::ReadText(entry.path()));
  }
  std::sort(before.begin(), before.end());
  ASSERT_FALSE(before.empty());
  const Outcome verified = RunProgram(scratch, {"--verify", record.string(), "--data-dir", data}, "", alone.string());
  EXPECT_EQ(verified.exitCode, 0);
  EXPECT_NE(verified.out.find(" verified\n"), std::string::npos) << verified.out;
  const Outcome nowhere = RunProgram(scratch, {"--verify", record.string()},
                                     "XDG_DATA_HOME=" + Quote((scratch / "no-such-folder").string()), alone.string());
  EXPECT_EQ(nowhere.out, verified.out);
  EXPECT_FALSE(fs::exists(scratch / "no-such-folder"));
  std::vector<std::pair<std::string, std::string>> after;
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.is_regular_file()) after.emplace_back(entry.path().filename(), TempFolder::ReadText(entry.path()));
  }
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);

  const std::vector<std::vector<std::string>> needMore{
      {"--frames", "1", "--data-dir", data},
      {"--headless", "--frames", "1", "--screenshot", (scratch / "shot.png").string(), "--data-dir", data},
      {"--headless", "--frames", "1", "--services", "online", "--server", "http://127.0.0.1:9", "--data-dir", data}};
  for (const auto& args : needMore) {
    const Outcome o = RunProgram(scratch, args, "", alone.string());
    EXPECT_EQ(o.exitCode, 1) << args[2];
    ASSERT_EQ(o.errLines.size(), 1u) << args[2];
    EXPECT_NE(o.errLines[0].find("dropshaft-sdl"), std::string::npos) << o.errLines[0];
  }
  EXPECT_FALSE(fs::exists(scratch / "shot.png"));
}

TEST(Program, WithoutADisplayItSaysHowToRunHeadless) {
  TempFolder scratch;
  const Outcome o = RunProgram(scratch, {"--frames", "1"}, "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=");
  EXPECT_EQ(o.exitCode, 3);
  ASSERT_EQ(o.errLines.size(), 1u);
  EXPECT_NE(o.errLines[0].find("--headless"), std::string::npos) << o.errLines[0];
}

// A sound device or a font that cannot be had is one line each, and the run
// plays on: the window opens (SDL's dummy video driver), frames run, the
// program ends normally.
TEST(Program, NoSoundDeviceOrNoFontIsOneLineEachAndTheRunGoesOn) {
  const bool canHideFonts = CanMakeMountNamespace();
  const std::string hideFonts =
      "unshare --mount --map-root-user sh -c 'mount -t tmpfs none /usr/share/fonts && exec \"$0\" \"$@\"'";
  const std::string noSound = "Audio] No sound device";
  const std::string noFont = "No font found";
  struct Case {
    const char* name;
    std::string env;
    bool hidesFonts;
    std::vector<std::string> expected;  // the problem lines, by a part of each
  };
  const Case cases[] = {
      {"a working dummy device", "SDL_AUDIODRIVER=dummy", false, {}},
      {"no such sound driver", "SDL_AUDIODRIVER=no-such-driver", false, {noSound}},
      {"no font", "SDL_AUDIODRIVER=dummy DROPSHAFT_FONT=/nonexistent.ttf", true, {noFont}},
      {"neither", "SDL_AUDIODRIVER=no-such-driver DROPSHAFT_FONT=/nonexistent.ttf", true, {noSound, noFont}},
  };
  bool skipped = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hidesFonts && !canHideFonts) {
      skipped = true;
      continue;
    }
    TempFolder scratch;
    const std::string env = "env SDL_VIDEODRIVER=dummy " + c.env + (c.hidesFonts ? " " + hideFonts : "");
    const Outcome o = RunProgram(scratch, {"--frames", "30", "--data-dir", (scratch / "data").string()}, env);
    EXPECT_EQ(o.exitCode, 0);
    const auto problems = ProblemLines(o);
    ASSERT_EQ(problems.size(), c.expected.size()) << (problems.empty() ? "" : problems[0]);
    // Each problem is said once, in whichever order the platform meets them.
    for (const std::string& expected : c.expected)
      EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                              [&](const std::string& line) { return line.find(expected) != std::string::npos; }),
                1)
          << expected;
    bool ended = false;
    for (const auto& line : o.errLines) ended = ended || line.find("Dropshaft ended after 30 frames.") != std::string::npos;
    EXPECT_TRUE(ended);
  }
  if (skipped) GTEST_SKIP() << "unshare cannot make a mount namespace here: the cases without a font did not run";
}

// Headless, the screenshot is still drawn without a font: shapes and
// colours, no text.
TEST(Program, AHeadlessScreenshotWithoutAFontIsOneLineAndStillSaved) {
  if (!CanMakeMountNamespace()) GTEST_SKIP() << "unshare cannot make a mount namespace here";
  TempFolder scratch;
  const fs::path shot = scratch / "shot.png";
  const Outcome o = RunProgram(
      scratch, {"--headless", "--frames", "60", "--screenshot", shot.string(), "--data-dir", (scratch / "data").string()},
      "env unshare --mount --map-root-user sh -c 'mount -t tmpfs none /usr/share/fonts && exec \"$0\" \"$@\"'");
  EXPECT_EQ(o.exitCode, 0);
  const auto problems = ProblemLines(o);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("No font found"), std::string::npos) << problems[0];
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 0u);
}

TEST(Program, ScreenshotThatCannotBeWrittenFailsTheRun) {
  TempFolder scratch;
  const fs::path shot = scratch / "no" / "such" / "x.png";
  const Outcome o =
      RunProgram(scratch, {"--headless", "--frames", "2", "--screenshot", shot.string(), "--data-dir", (scratch / "data").string()});
  EXPECT_EQ(o.exitCode, 1);
}

}  // namespace
