#include "engine/sdl/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

std::optional<std::string> SaveScreenshot(SDL_Renderer* renderer, const std::string& path) {
  if (renderer == nullptr) return std::string("no renderer to take a screenshot of");
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
    return std::string("cannot read the renderer's size: ") + SDL_GetError();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return std::string("cannot make a screenshot surface: ") + SDL_GetError();
  std::optional<std::string> error;
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0) {
    error = std::string("cannot read the frame's pixels: ") + SDL_GetError();
  } else if (IMG_SavePNG(surface, path.c_str()) != 0) {
    error = "cannot save " + path + ": " + IMG_GetError();
  }
  SDL_FreeSurface(surface);
  return error;
}

}  // namespace engine
