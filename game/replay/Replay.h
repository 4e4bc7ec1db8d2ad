#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Insets.h"
#include "engine/input/InputFrame.h"
#include "engine/input/InputTape.h"
#include "game/profile/InputMode.h"
#include "game/profile/TiltSensivity.h"
#include "game/replay/RunReport.h"

namespace dropshaft {

// What shaped a run besides its input and its seed: the settings the game
// reads while playing, the screen the camera's view is cut from, and how
// the rewarded-video client behaved.
struct RunSettings {
  // The screens a phone or a desktop has: each side from 100 to 7680
  // pixels, and no more pixels than 7680x4320 (an 8K display, either way
  // up). A replay's `screen` and --window keep to these.
  static constexpr int MinScreenSide = 100;
  static constexpr int MaxScreenSide = 7680;
  static constexpr std::int64_t MaxScreenPixels = std::int64_t{7680} * 4320;
  // Whether `width` x `height` is one of those screens.
  static constexpr bool ScreenFits(std::int64_t width, std::int64_t height) {
    return width >= MinScreenSide && height >= MinScreenSide && width <= MaxScreenSide && height <= MaxScreenSide &&
           width * height <= MaxScreenPixels;
  }

  // A phone's safe area (Engine::SafeArea) as the run's HUD kept to it:
  // each inset a whole number of the screen's pixels, from 0 to an eighth
  // of the side it lies along (a notch or a system bar, never half the
  // screen). It places the HUD's buttons, so it decides what a recorded
  // touch presses.
  static constexpr int MaxInsetDivisor = 8;
  // Whether `insets` are such a safe area of a `width` x `height` screen.
  static bool SafeAreaFits(const engine::Insets& insets, int width, int height);
  // The nearest such safe area: each inset rounded to whole pixels and
  // held to its bounds.
  static engine::Insets FitSafeArea(const engine::Insets& insets, int width, int height);

  InputMode inputMode = InputMode::TAP_N_HOLD;
  TiltSensivity tiltSensitivity = TiltSensivity::MEDIUM;
  bool desktopKeys = true;  // a desktop run, where the keys steer (Application::IsEditor)
  int screenWidth = 540;
  int screenHeight = 960;
  bool adsSupported = true;
  bool adsFail = false;
  engine::Insets safeArea;  // zero on a desktop
  bool operator==(const RunSettings&) const = default;
  // The same settings but perhaps the safe area: a run recorded with them
  // can be played back here, taking its own safe area with it.
  bool PlaysAlike(const RunSettings& other) const;
};

struct CanonicalReplay;

// One recorded run, from the game scene's load to the load that ended it:
// everything needed to play it again exactly, and what it claims to have
// scored. The file is a JSON document (see the README for every field).
struct Replay {
  // The layout of the document; a file of another layout is refused.
  // Format 1 kept the input on binary steps (1/256, 1/4 px, 1/1024 g) and
  // was played by a game whose continues, narrow rows and score differ from
  // this one's: it is refused with that reason, as no run of it would
  // play out as it was recorded.
  static constexpr int FormatVersion = 2;
  // A file larger than this is not a replay (two hours of input fit easily).
  static constexpr std::size_t MaxFileBytes = 8u << 20;
  // Objects and arrays nest no deeper than this.
  static constexpr int MaxDepth = 8;

  std::string gameVersion;        // the game that recorded it
  std::uint64_t seed = 0;         // seeds every generator that shapes play
  std::optional<std::string> daily;  // the date of a daily shaft, YYYY-MM-DD
  // The run taught its steering: the hint showed, and the ball had the
  // hint's grace (the view never left it behind during the grace's first
  // seconds). Only a player's first run in an input mode has it; a file
  // without the field is a run without it.
  bool steeringHint = false;
  // Who played it, as the game service named them when it was recorded
  // (shown while it is watched); empty when nobody was signed in. Up to
  // MaxPlayerNameBytes of printable text. A name only: a server that keeps
  // the run knows its account and names it itself.
  std::string player;
  static constexpr std::size_t MaxPlayerNameBytes = 64;
  int score = 0;                  // the score as recorded
  RunSettings settings;
  RunReport result;               // what the recorded run did (its score is `score`)
  // The frame read just before the run began, in the scene it began from:
  // what the survivors of that scene saw last.
  engine::InputFrame lead;
  engine::InputTape frames;  // the input of every frame of the run, as stretches of equal frames

  std::string ToJson() const;
  // The same document as a store file holds it (JsonFileStore's layout: two
  // spaces a level; a text that is not UTF-8 written with replacement
  // characters rather than refused).
  std::string ToStoreText() const;
  // Reads a document; nothing, with `error` (one line), when it is not a
  // replay of this format or breaks one of its limits.
  // `versionOut`, when given, gets the recording game's version as soon as
  // it is read, so a caller can tell a replay of another version from a
  // damaged file.
  static std::optional<Replay> FromJson(std::string_view text, std::string& error);
  static std::optional<Replay> FromJson(std::string_view text, std::string& error, std::string* versionOut);

  // The same for a document already parsed (a store's file, read under its
  // own limits), and the document ToJson writes.
  static std::optional<Replay> FromDocument(const nlohmann::json& document, std::string& error,
                                            std::string* versionOut = nullptr);
  nlohmann::json ToDocument() const;

  // Reads a document as FromJson does (refusing what it refuses, with the
  // same error) and gives it as ToJson would write it once read, without
  // making its track: a server that keeps runs needs the document in one
  // form whatever its spacing or spelling, not the frames.
  static std::optional<CanonicalReplay> Canonical(std::string_view text, std::string& error,
                                                  std::string* versionOut = nullptr);

  // The whole file (a regular file of at most MaxFileBytes), or nothing with `error`;
  // a missing file sets `missing`.
  static std::optional<Replay> ReadFile(const std::filesystem::path& path, std::string& error, bool* missing = nullptr,
                                        std::string* versionOut = nullptr);
  // Writes the file atomically (a crash leaves the old file or the new one),
  // and only over a regular file (AtomicFile::WriteExport).
  bool WriteFile(const std::filesystem::path& path, std::string& error) const;
};

// A replay document read by Replay::Canonical.
struct CanonicalReplay {
  Replay head;       // every field but the input: `lead` and `frames` are left empty
  std::string text;  // FromJson(...)->ToJson() of the document read
};

}  // namespace dropshaft
