// Runs the built program the way a player or a script would, headless.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

using dropshaft::test::TempFolder;
namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::vector<std::string> errLines;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the program with `args` (and `env` assignments in front), capturing
// both streams into files of `scratch`.
Outcome RunProgram(const TempFolder& scratch, const std::vector<std::string>& args, const std::string& env = "") {
  std::string command = env + " " + Quote(DROPSHAFT_PROGRAM);
  for (const auto& a : args) command += " " + Quote(a);
  const fs::path out = scratch / "stdout.txt";
  const fs::path err = scratch / "stderr.txt";
  command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
  const int status = std::system(command.c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = TempFolder::ReadText(out);
  o.errLines = Lines(TempFolder::ReadText(err));
  return o;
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
  for (const char* key : {" frames=", " rows=", " score=", " best=", " combo=", " lost=", " runs=", " continues=",
                          " scene=", " signed_in=", " achievements="})
    EXPECT_NE(a.find(key), std::string::npos) << key << " in " << a;
  EXPECT_NE(a.find(" runs=1 "), std::string::npos) << "one run was asked for: " << a;
  EXPECT_NE(a.find(" scene=0 "), std::string::npos) << "the run ends back at the menu: " << a;
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Program, AnUnusableDataFolderIsOneWarningAndTheRunGoesOn) {
  TempFolder scratch;
  TempFolder::WriteText(scratch / "file", "not a folder");
  const Outcome o =
      RunProgram(scratch, {"--headless", "--frames", "3", "--data-dir", (scratch / "file" / "data").string()});
  EXPECT_EQ(o.exitCode, 0);
  int warnings = 0;  // the log writes to stderr
  for (const auto& line : o.errLines)
    if (line.find("preferences are kept in memory") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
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

TEST(Program, WithoutADisplayItSaysHowToRunHeadless) {
  TempFolder scratch;
  const Outcome o = RunProgram(scratch, {"--frames", "1"}, "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=");
  EXPECT_EQ(o.exitCode, 3);
  ASSERT_EQ(o.errLines.size(), 1u);
  EXPECT_NE(o.errLines[0].find("--headless"), std::string::npos) << o.errLines[0];
}

TEST(Program, ScreenshotThatCannotBeWrittenFailsTheRun) {
  TempFolder scratch;
  const fs::path shot = scratch / "no" / "such" / "x.png";
  const Outcome o =
      RunProgram(scratch, {"--headless", "--frames", "2", "--screenshot", shot.string(), "--data-dir", (scratch / "data").string()});
  EXPECT_EQ(o.exitCode, 1);
}

}  // namespace
