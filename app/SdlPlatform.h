#pragma once

#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "app/Platform.h"

struct SDL_Renderer;

namespace engine {
class FontCache;
class SoftwareCanvas;
class Window;
}  // namespace engine

namespace dropshaft {

class TextEntryOverlay;

// The desktop's and the browser's platform, on SDL: a window (or, headless,
// an off-screen software canvas for a screenshot) drawn with SDL's
// renderer and the font, the window's keys, pointer and pads, the mixer's
// sound device, links, the screen saver, rumble, text entry, PNG
// screenshots, and our server's client over the network.
//
// Members are destroyed in reverse: the renderer goes only after the
// painter and the fonts that draw with it.
class SdlPlatform final : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  bool Start(const RunOptions& options) override;
  std::optional<std::string> OpenWindow(int width, int height) override;
  std::string Describe() const override;
  engine::Painter& OpenPainter(int width, int height, bool offScreen) override;
  std::unique_ptr<engine::InputBackend> PersonInput() override;
  std::optional<OnlinePlay> ServerClient(const RunOptions& options) override;
  void Connect(Game& game, const RunOptions& options) override;
  void BeginFrame(Game& game, bool drawing) override;
  void EndFrame(Game& game, bool drawing) override;
  void ReplaceFont(const std::string& path) override;
  std::optional<std::string> SaveScreenshot(const std::string& path) override;
  std::optional<std::pair<float, std::string>> TakeSmallestText() override;
  std::optional<ServicesStanding> OnlineStanding(Game& game) override;
  void Disconnect() override;
  void Stop() override;

 private:
  bool sdlStarted_ = false;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::SoftwareCanvas> canvas_;
  std::unique_ptr<engine::FontCache> fonts_;
  std::unique_ptr<engine::Painter> painter_;
  SDL_Renderer* renderer_ = nullptr;  // what the painter draws to; none when nothing is drawn
  // The desktop's text entry (a name), over the game; goes before it.
  std::unique_ptr<TextEntryOverlay> textEntry_;
  // The browser's answers (its own text input), for the next frame.
  std::vector<std::function<void()>> answers_;
};

}  // namespace dropshaft
