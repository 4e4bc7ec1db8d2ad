#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace dropshaft {

// Which game service the run talks to.
enum class ServicesMode { Local, Offline };
// How the rewarded-video client behaves.
enum class AdsMode { Local, Unsupported, Fail };

// What the command line asked for.
struct RunOptions {
  bool headless = false;
  std::optional<int> frames;       // stop after this many frames
  std::optional<double> seconds;   // stop after this much unscaled game time
  bool fixedFrameTime = false;     // every frame lasts exactly 1/60 s
  std::string screenshot;          // PNG of the last frame, when not empty
  std::string dataDir;             // empty: the usual data folder
  std::optional<std::uint64_t> seed;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  int windowWidth = 540;
  int windowHeight = 960;
  ServicesMode services = ServicesMode::Local;
  AdsMode ads = AdsMode::Local;
  // A scripted player plays instead of the person at the keyboard.
  bool autoplay = false;
  int runs = 1;                    // the autopilot quits after this many runs
  // Behave as a phone: the mouse is a finger (tap and hold), tilt where a
  // sensor exists, no development keys.
  bool phone = false;
};

// The outcome of reading the command line. Either `options` holds what to
// run, or the program ends at once with `exitCode`, after writing `output`
// to stdout (help, version) and `error` to stderr (one line saying what is
// wrong, exit code 2).
struct ParsedCommandLine {
  std::optional<RunOptions> options;
  int exitCode = 0;
  std::string output;
  std::string error;
};

// Reads the arguments (without the program name). Never throws.
ParsedCommandLine ParseRunOptions(const std::vector<std::string>& arguments);

// The exit code of a command line the program cannot run.
inline constexpr int UsageExitCode = 2;

}  // namespace dropshaft
