#pragma once

#include <memory>

#include "engine/base/Color.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

// An off-screen picture: an SDL surface with a software renderer on it. Needs
// no video driver, so headless runs, tests and benchmarks draw into one and
// read pixels back or save a screenshot.
class SoftwareCanvas {
 public:
  // nullptr (and one error line) when SDL cannot make the surface or renderer.
  static std::unique_ptr<SoftwareCanvas> Create(int width, int height);
  ~SoftwareCanvas();
  SoftwareCanvas(const SoftwareCanvas&) = delete;
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }
  SDL_Surface* Surface() const { return surface_; }
  int Width() const;
  int Height() const;
  // The colour of one pixel (x right, y down from the top-left corner);
  // transparent black outside the picture.
  Color PixelAt(int x, int y) const;

 private:
  SoftwareCanvas(SDL_Surface* surface, SDL_Renderer* renderer) : surface_(surface), renderer_(renderer) {}
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

}  // namespace engine
