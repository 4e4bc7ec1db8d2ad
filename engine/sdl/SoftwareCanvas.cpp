/*
 * Pairs a 32-bit surface in memory with an SDL software renderer that draws into it, so pictures
 * can be made without a window and read back one pixel at a time.
 */
#include "engine/sdl/SoftwareCanvas.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {

std::unique_ptr<SoftwareCanvas> SoftwareCanvas::Create(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("Cannot make a software canvas of " + std::to_string(width) + "x" + std::to_string(height));
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) {
    Log::Error(std::string("Cannot make a software canvas surface: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    Log::Error(std::string("Cannot make a software renderer: ") + SDL_GetError());
    // The renderer only borrows the surface, so on this path nothing else would free it.
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<SoftwareCanvas>(new SoftwareCanvas(surface, renderer));
}

SoftwareCanvas::~SoftwareCanvas() {
  // The renderer goes first because it still refers to the surface.
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

int SoftwareCanvas::Width() const { return surface_->w; }
int SoftwareCanvas::Height() const { return surface_->h; }

Color SoftwareCanvas::PixelAt(int x, int y) const {
  // Outside the surface the answer is transparent black, and no memory is read.
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  // Drawing is batched; make sure everything asked for has reached the surface.
  SDL_RenderFlush(renderer_);
  // Rows lie pitch bytes apart, which may exceed width * 4: with a pitch of 64, row 2 starts at
  // byte 128.
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
  Uint32 pixel = 0;
  SDL_memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRGBA(pixel, surface_->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

}  // namespace engine
