#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct WindowSettings {
  std::string title = "Dropshaft";
  // The game's screen in pixels: what the engine, the camera and the UI see
  // whatever size the window has.
  int logicalWidth = 540;
  int logicalHeight = 960;
  // The window's first size in screen points; 0 takes the logical size.
  int windowWidth = 0;
  int windowHeight = 0;
  bool resizable = true;
};

// A desktop window (or a phone's full screen) and its renderer. The game
// draws each frame into a picture of the logical size, which is then shown
// scaled into the window and letterboxed with black bars
// (SDL_RenderSetLogicalSize), so a resized or high-DPI window shows the same
// game, and SDL maps pointer and touch events to logical pixels for the
// input backend.
//
// Use per frame: BeginFrame before the engine's frame (it makes the picture
// the draw target), then optionally read the picture (a screenshot), then
// Present. Main thread only; one window per process.
class Window {
 public:
  struct OpenResult {
    std::unique_ptr<Window> window;  // none on failure
    std::string error;               // why, on failure
  };
  // Starts SDL video and opens the window with an accelerated renderer, else
  // SDL's software one. Vertical sync starts off. Fails without a display.
  static OpenResult Open(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Handle() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  int LogicalWidth() const { return logicalWidth_; }
  int LogicalHeight() const { return logicalHeight_; }
  // The renderer SDL picked ("opengl", "software", ...), for the log.
  std::string RendererName() const;

  // Makes the frame's picture the draw target.
  void BeginFrame();
  // Shows the picture in the window, letterboxed.
  void Present();
  // The colours of the letterbox bars (black until set): the game's own
  // background at the picture's top and bottom edges, so a screen of
  // another shape shows no black bands and no seam. The bar above the
  // picture takes `top`, the bar below `bottom`, and bars beside it shade
  // from one to the other along the picture's height.
  void SetBarColours(Color top, Color bottom) {
    barTop_ = top;
    barBottom_ = bottom;
  }
  // Follows the application's vertical-sync setting (0 off, more on); in a
  // browser the display paces the page and this does nothing.
  void SetVSync(int count);

 private:
  Window(SDL_Window* window, SDL_Renderer* renderer, int logicalWidth, int logicalHeight);
  bool EnsurePicture();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* picture_ = nullptr;
  int logicalWidth_;
  int logicalHeight_;
  int vsync_ = 0;
  Color barTop_{0, 0, 0, 1};
  Color barBottom_{0, 0, 0, 1};
};

}  // namespace engine
