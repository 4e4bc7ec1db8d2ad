#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace dropshaft {

// Which game service the run talks to.
enum class ServicesMode { Local, Offline, Online };
// How the rewarded-video client behaves.
enum class AdsMode { Local, Unsupported, Fail };

// What the command line asked for.
struct RunOptions {
  bool headless = false;
  std::optional<int> frames;       // stop after this many frames
  std::optional<double> seconds;   // stop after this much unscaled game time
  bool fixedFrameTime = false;     // asked for 1/60 s frames, which every run has now
  std::string screenshot;          // PNG of the last frame, when not empty
  std::string dataDir;             // empty: the usual data folder
  std::optional<std::uint64_t> seed;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  int windowWidth = 540;
  int windowHeight = 960;
  ServicesMode services = ServicesMode::Local;
  // Online: our server's address (--server, else DROPSHAFT_SERVER), and the
  // player's name (--name; empty: the one kept, else a generated one).
  std::string server;
  std::string playerName;
  AdsMode ads = AdsMode::Local;
  // A scripted player plays instead of the person at the keyboard.
  bool autoplay = false;
  int runs = 1;                    // the autopilot quits after this many runs
  // Behave as a phone: the mouse is a finger (tap and hold), tilt where a
  // sensor exists, no development keys.
  bool phone = false;
  // Replays: write this run's replay to `record`; play `replay` back (in a
  // window at normal speed, headless as fast as it goes); replay `verify`
  // headless and compare it with the score it claims.
  std::string record;
  std::string replay;
  std::string verify;
  // Play the daily shaft: of today (UTC), or of `date` (YYYY-MM-DD).
  bool daily = false;
  std::string date;
};

// Exit codes of --verify: the replay holds, it does not (or it is from
// another version of the game), it cannot be read at all.
inline constexpr int VerifiedExitCode = 0;
inline constexpr int NotVerifiedExitCode = 1;
inline constexpr int UnreadableReplayExitCode = 2;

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

// What a program's main does with its command line: the options to run,
// or none after printing what was asked for instead (the help, the
// version, a usage error), with `exitCode` the status to exit with.
std::optional<RunOptions> RunOptionsOrExit(int argc, char** argv, int& exitCode);

// The exit code of a command line the program cannot run.
inline constexpr int UsageExitCode = 2;

}  // namespace dropshaft
