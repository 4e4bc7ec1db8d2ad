// The command line. CLI11 is heavy to compile: it stays in this one file.
#include "app/RunOptions.h"
#include "game/replay/RunSeeds.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/base/PrintableText.h"
#include "engine/prefs/DataFolder.h"
#include "game/identity/GameVersion.h"
#include "game/replay/Replay.h"

namespace dropshaft {
namespace {


// "540x960" to its two numbers, or nothing.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == text.size()) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<int> {
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  const std::string_view all(text);
  const auto w = number(all.substr(0, x));
  const auto h = number(all.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

// A whole number of at least 1.
const CLI::Validator PositiveWhole(
    [](std::string& text) -> std::string {
      int value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || end != text.data() + text.size() || value < 1)
        return "expected a whole number of at least 1, not '" + text + "'";
      return {};
    },
    "");

// A finite number of seconds above 0.
const CLI::Validator PositiveSeconds(
    [](std::string& text) -> std::string {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0.0)
        return "expected a number of seconds above 0, not '" + text + "'";
      return {};
    },
    "");

// A seed: a whole number from 0 to 2^64 - 1 (no sign).
const CLI::Validator SeedNumber(
    [](std::string& text) -> std::string {
      std::uint64_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "expected a whole number from 0 to 18446744073709551615, not '" + text + "'";
      return {};
    },
    "");

// A path given on purpose: an empty one (an unset shell variable, most
// often) would quietly mean "the usual place" or "none".
const CLI::Validator NonEmptyPath(
    [](std::string& text) -> std::string { return text.empty() ? "expected a path, not an empty text" : ""; }, "");

// A data folder: one that exists, or that can be made. A regular file or a
// device named by mistake would otherwise mean a run whose progress is
// silently thrown away.
const CLI::Validator UsableFolder(
    [](std::string& text) -> std::string {
      std::string error;
      return engine::DataFolder::CouldBeFolder(text, error) ? "" : error;
    },
    "");

// A calendar date written YYYY-MM-DD.
const CLI::Validator CalendarDate(
    [](std::string& text) -> std::string {
      return ParseDate(text) ? "" : "expected a date YYYY-MM-DD, not '" + text + "'";
    },
    "");

CLI::Validator OneOf(std::vector<std::string> names) {
  auto validator = CLI::IsMember(std::move(names));
  validator.description("");  // the type name already lists them
  return validator;
}

// CLI11's message on one line: its own line breaks become spaces, and what
// it quotes of the arguments is escaped and cut like any outside text.
std::string MessageLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return engine::OneLine(text, 4 * engine::DefaultMaxLineValue);
}

// A server address: http or https, a host, and nothing a request path
// could be confused by (no query, fragment, space or control character).
bool IsServerAddress(const std::string& url) {
  const std::string_view u(url);
  std::string_view rest;
  if (u.substr(0, 7) == "http://") rest = u.substr(7);
  else if (u.substr(0, 8) == "https://") rest = u.substr(8);
  else return false;
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
  for (const char c : rest)
    if (static_cast<unsigned char>(c) <= ' ' || c == '?' || c == '#' || c == '@' || c == '\\' || c == 0x7f) return false;
  return true;
}

}  // namespace

ParsedCommandLine ParseRunOptions(const std::vector<std::string>& arguments) {
  RunOptions options;
  std::string window;
  std::string logLevel = "info";
  std::string services = "local";
  std::string ads = "local";
  std::uint64_t seed = 0;

  CLI::App cli{"Dropshaft: steer a falling ball down an endless shaft of platforms.", "dropshaft"};
  // A flag takes no value: "--headless=no" is refused rather than read as
  // whatever CLI11 makes of the text.
  cli.option_defaults()->disable_flag_override();
  cli.set_version_flag("--version", std::string("dropshaft ") + GameVersion);
  cli.add_flag("--headless", options.headless, "Run without a window or sound (a fixed 1/60 s frame time)");
  cli.add_option("--frames", options.frames, "Stop after N frames")->check(PositiveWhole)->type_name("N");
  cli.add_option("--seconds", options.seconds, "Stop after S seconds of game time")
      ->check(PositiveSeconds)
      ->type_name("S");
  cli.add_flag("--fixed-dt", options.fixedFrameTime, "Every frame lasts exactly 1/60 s (always so: kept for scripts)");
  cli.add_option("--screenshot", options.screenshot, "Save the last frame as a PNG")
      ->check(NonEmptyPath)
      ->type_name("FILE");
  cli.add_option("--data-dir", options.dataDir,
                 "Keep preferences and records here instead of $XDG_DATA_HOME/dropshaft")
      ->check(NonEmptyPath)
      ->check(UsableFolder)
      ->type_name("DIR");
  auto* seedOption = cli.add_option("--seed", seed, "Seed the random generators, for a repeatable run")
                         ->check(SeedNumber)
                         ->type_name("N");
  cli.add_option("--log-level", logLevel, "Lowest level of log line shown")
      ->check(OneOf({"trace", "debug", "info", "warn", "error"}))
      ->type_name("trace|debug|info|warn|error");
  cli.add_option("--window", window, "Size of the game's screen and window (default 540x960)")->type_name("WxH");
  auto* servicesOption =
      cli.add_option("--services", services,
                     "local: the game service on this machine; offline: sign-in fails; online: our server (--server)")
          ->check(OneOf({"local", "offline", "online"}))
          ->type_name("local|offline|online");
  auto* serverOption =
      cli.add_option("--server", options.server, "With --services online: the server's address (or DROPSHAFT_SERVER)")
          ->type_name("URL");
  cli.add_option("--name", options.playerName, "The player's name on the server's boards")->type_name("NAME");
  cli.add_option("--ads", ads, "local: videos play; unsupported: no ads on this device; fail: videos fail")
      ->check(OneOf({"local", "unsupported", "fail"}))
      ->type_name("local|unsupported|fail");
  cli.add_flag("--autoplay", options.autoplay,
               "A scripted player plays: it presses play, steers, takes continues; prints a summary line at the end");
  cli.add_option("--runs", options.runs, "With --autoplay: quit after N runs (default 1)")
      ->check(PositiveWhole)
      ->type_name("N");
  cli.add_flag("--phone", options.phone, "Behave as a phone: the mouse is a finger, tilt where a sensor exists");
  auto* record = cli.add_option("--record", options.record, "Write the replay of the run to FILE")
                     ->check(NonEmptyPath)
                     ->type_name("FILE");
  auto* replay = cli.add_option("--replay", options.replay,
                                "Play a replay back: in a window at normal speed, headless as fast as it goes")
                     ->check(NonEmptyPath)
                     ->type_name("FILE");
  auto* verify = cli.add_option("--verify", options.verify,
                                "Replay FILE headless: exit 0 when it scores what it claims, 1 when not, 2 when unreadable")
                     ->check(NonEmptyPath)
                     ->type_name("FILE");
  auto* daily = cli.add_flag("--daily", options.daily, "Play the daily shaft of today (UTC)");
  auto* date = cli.add_option("--date", options.date, "Play the daily shaft of this date")
                   ->check(CalendarDate)
                   ->type_name("YYYY-MM-DD");
  // A replay brings its own run: its seed, its settings, its input.
  for (auto* playback : {replay, verify}) {
    playback->excludes(record)->excludes(daily)->excludes(date)->excludes(seedOption);
    playback->excludes(cli.get_option("--autoplay"))->excludes(cli.get_option("--phone"));
    playback->excludes(cli.get_option("--window"));
  }
  replay->excludes(verify);
  // A verdict is on the whole run the file holds: a run cut short would
  // differ from the file by being cut.
  verify->excludes(cli.get_option("--frames"))->excludes(cli.get_option("--seconds"));

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  ParsedCommandLine result;
  try {
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.output = cli.help();
    return result;
  } catch (const CLI::CallForAllHelp&) {
    result.output = cli.help("", CLI::AppFormatMode::All);
    return result;
  } catch (const CLI::CallForVersion& e) {
    result.output = std::string(e.what()) + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.exitCode = UsageExitCode;
    result.error = "dropshaft: " + MessageLine(e.what()) + " (see --help)";
    return result;
  }

  if (!window.empty()) {
    const auto size = ParseSize(window);
    if (!size || !RunSettings::ScreenFits(size->first, size->second)) {
      result.exitCode = UsageExitCode;
      result.error = "dropshaft: --window: expected WIDTHxHEIGHT with sides from " +
                     std::to_string(RunSettings::MinScreenSide) + " to " + std::to_string(RunSettings::MaxScreenSide) +
                     " and at most " + std::to_string(RunSettings::MaxScreenPixels) + " pixels (such as 540x960), not '" +
                     engine::OneLine(window) + "'";
      return result;
    }
    options.windowWidth = size->first;
    options.windowHeight = size->second;
  }
  if (seedOption->count() > 0) options.seed = seed;
  if (!options.date.empty()) options.daily = true;
  // Verifying is headless: nobody watches, and it goes as fast as it can.
  if (!options.verify.empty()) options.headless = true;
  // The engine log knows no levels below information.
  static const std::map<std::string, engine::LogLevel> levels{{"trace", engine::LogLevel::Info},
                                                              {"debug", engine::LogLevel::Info},
                                                              {"info", engine::LogLevel::Info},
                                                              {"warn", engine::LogLevel::Warning},
                                                              {"error", engine::LogLevel::Error}};
  options.logLevel = levels.at(logLevel);
  options.services = services == "offline"  ? ServicesMode::Offline
                     : services == "online" ? ServicesMode::Online
                                            : ServicesMode::Local;
  // --server alone means online play against it.
  if (serverOption->count() > 0 && servicesOption->count() == 0) options.services = ServicesMode::Online;
  if (options.services == ServicesMode::Online) {
    if (options.server.empty())
      if (const char* fromEnvironment = std::getenv("DROPSHAFT_SERVER")) options.server = fromEnvironment;
    if (options.server.empty()) {
      result.exitCode = UsageExitCode;
      result.error = "dropshaft: --services online needs the server's address: --server URL or DROPSHAFT_SERVER";
      return result;
    }
    if (!IsServerAddress(options.server)) {
      result.exitCode = UsageExitCode;
      result.error = "dropshaft: --server: expected an http:// or https:// address such as http://127.0.0.1:8080, not '" +
                     options.server.substr(0, 200) + "'";
      return result;
    }
  } else if (serverOption->count() > 0) {
    result.exitCode = UsageExitCode;
    result.error = "dropshaft: --server goes with --services online";
    return result;
  }
  options.ads = ads == "unsupported" ? AdsMode::Unsupported : ads == "fail" ? AdsMode::Fail : AdsMode::Local;
  result.options = options;
  return result;
}

std::optional<RunOptions> RunOptionsOrExit(int argc, char** argv, int& exitCode) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  ParsedCommandLine parsed = ParseRunOptions(arguments);
  exitCode = parsed.exitCode;
  if (!parsed.options) {
    std::fputs(parsed.output.c_str(), stdout);
    if (!parsed.error.empty()) std::fprintf(stderr, "%s\n", parsed.error.c_str());
  }
  return std::move(parsed.options);
}

}  // namespace dropshaft
