#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/RunOptions.h"
#include "app/autopilot/Summary.h"
#include "engine/input/InputBackend.h"
#include "engine/render/Painter.h"
#include "game/run/Game.h"

namespace dropshaft {

// What a session stands on besides the game: a window, something to draw
// on, the person's input, the sound device, the desktop's features (links,
// the screen saver, rumble, text entry) and our server's client.
//
// This base is the headless platform, and has none of them: it draws
// nothing, plays silence, lets nobody steer and plays offline. It is all a
// headless run, a replay and a verification need, so the program that runs
// those links no window, font, picture, sound or network library at all.
// The SDL platform (SdlPlatform) has everything; the program hands a run
// that needs any of it to the program built on that platform.
//
// Session calls these in the order they are declared, each at most once
// except the per-frame pair, on the main thread.
class Platform {
 public:
  Platform() = default;
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Before anything else. False when the platform cannot start: a line on
  // stderr has said why.
  virtual bool Start(const RunOptions& options);
  // A window of that logical size; the reason when none can be opened.
  virtual std::optional<std::string> OpenWindow(int width, int height);
  // How the run is shown, for the log's first line.
  virtual std::string Describe() const { return "headless"; }
  // What the game draws with: the window, an off-screen canvas of that size
  // when `offScreen` (a headless screenshot), or nothing. It lives as long
  // as the platform.
  virtual engine::Painter& OpenPainter(int width, int height, bool offScreen);
  // The person's input at the window; none without one.
  virtual std::unique_ptr<engine::InputBackend> PersonInput() { return nullptr; }
  // The client of our server (--services online), given to the game; none
  // here, so the game plays with its local service.
  virtual std::optional<OnlinePlay> ServerClient(const RunOptions&) { return std::nullopt; }
  // Joins the made game: the desktop's features and the sound device
  // (silence here: the engine's silent device keeps the time of sounds).
  virtual void Connect(Game& game, const RunOptions& options);
  // Around each frame; `drawing` when the frame is drawn and shown.
  virtual void BeginFrame(Game&, bool /*drawing*/) {}
  virtual void EndFrame(Game&, bool /*drawing*/) {}
  // Draws text with the font at `path` from the next frame on (a page's
  // whole font, arrived after its first screen); at any time between
  // frames. Nothing here: the headless platform draws no text.
  virtual void ReplaceFont(const std::string& /*path*/) {}
  // Saves what was last drawn as a PNG; the reason when it could not.
  virtual std::optional<std::string> SaveScreenshot(const std::string& path);
  // The smallest text drawn since the last call (its size in the screen's
  // pixels and the text); none when nothing draws text.
  virtual std::optional<std::pair<float, std::string>> TakeSmallestText() { return std::nullopt; }
  // How the game stood with our server, if it played online.
  virtual std::optional<ServicesStanding> OnlineStanding(Game&) { return std::nullopt; }
  // Before the game is taken down: what the platform laid over it goes.
  virtual void Disconnect() {}
  // After the game is gone.
  virtual void Stop() {}

  // Whether a run with these options needs more than this base offers: a
  // window, a screenshot or the network.
  static bool NeedsMoreThanHeadless(const RunOptions& options);

 private:
  std::unique_ptr<engine::Painter> painter_;
};

}  // namespace dropshaft
