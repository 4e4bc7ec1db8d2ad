#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Platform.h"
#include "app/RunOptions.h"
#include "engine/base/Insets.h"
#include "app/autopilot/Summary.h"
#include "game/replay/Replay.h"

namespace dropshaft {

// One run of the program, in three steps, so that whoever owns the main
// loop can drive it: a desktop loops on Step and paces itself, a browser
// calls Step from its own per-frame callback.
//
//   Session session(options, platform);
//   if (session.Start()) {
//     while (session.Step()) session.WaitForNextFrame();
//   }
//   return session.Finish();
//
// Start sets up the platform (see Platform: the window or an off-screen
// canvas, who plays, links and sound; headless, none of them) and the data
// folder, makes the game on it (a Game: the stores, the clients, the
// engine and the runs) and boots it; a replay
// given to play back or verify is the game's one run (GameOptions::ForReplay),
// as PlayReplay plays it headless. Step runs one frame and
// says whether the run goes on: it stops when the game quits, the window
// closes, or --frames / --seconds are used up, and saves the screenshot
// that was asked for from its last frame. Finish flushes what must persist,
// prints the autopilot's summary, takes everything down and gives the exit
// code.
//
// Exit codes: 0 after a normal end; 1 when the screenshot could not be
// saved or SDL could not start; NoDisplayExitCode (3) when there is no
// display to open a window on (one line on stderr says so and how to run
// headless), so scripts can fall back to a headless run. With --verify: 0
// when the replay plays out as it claims, 1 when it does not or was
// recorded by another version, 2 when it cannot be read; --replay of a
// replay that cannot be read exits 2 as well.
inline constexpr int NoDisplayExitCode = 3;

class Session {
 public:
  // Without a platform, the headless one (Platform itself).
  explicit Session(RunOptions options, std::unique_ptr<Platform> platform = nullptr);
  // Finishes the session if Finish has not been called.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False when the run cannot begin; Finish then gives the exit code.
  bool Start();
  // One frame. False once the run is over (and on every later call).
  bool Step();
  // Sleeps until the next frame is due, in a window; at once headless.
  void WaitForNextFrame();
  // Whether the frames that follow are drawn and presented (on unless
  // headless). A loop that runs several frames for one display refresh
  // draws only the last of them.
  void SetDrawing(bool drawing);
  // The page's safe-area insets (CSS pixels) on a page of that size: the
  // game's screen keeps its HUD clear of them from the next run on. A
  // headless run has no screen to keep clear, and ignores them; so does a
  // session that has not started.
  void SetPageSafeArea(const engine::Insets& page, float pageWidth, float pageHeight);
  // Draws text with the font at `path` from the next frame on (a page's
  // whole font, arrived after its first screen); the font in use stays
  // when that one cannot be read.
  void ReplaceFont(const std::string& path);
  // Ends the run; later calls give the same code and do nothing else.
  int Finish();

  int FramesRun() const { return frames_; }
  // The smallest text drawn since the last call (its size in output pixels
  // and the text), when anything is drawn; see SdlPainter::TakeSmallestText.
  std::optional<std::pair<float, std::string>> TakeSmallestText();
  // The game's screen, in the pixels it draws in (the window's picture).
  int ScreenWidth() const { return options_.windowWidth; }
  int ScreenHeight() const { return options_.windowHeight; }

 private:
  struct Parts;
  // The steps of Start, in order.
  bool ReadReplay();
  bool CheckExportTargets();
  bool OpenWindow();
  void OpenPainter();
  void MakeGame();
  void ConnectPlatform();
  // The steps of Step.
  bool ShouldStop();
  void SaveScreenshot();
  void ReportRuns();
  ServicesStanding ServicesSummary() const;

  RunOptions options_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Parts> parts_;
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
  int frames_ = 0;
  int exitCode_ = 0;
  bool drawing_ = true;
  std::optional<Replay> replay_;  // --replay / --verify
};

}  // namespace dropshaft
