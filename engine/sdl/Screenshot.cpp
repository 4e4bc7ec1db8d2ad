#include "engine/sdl/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/prefs/AtomicFile.h"

namespace engine {
namespace {

// An SDL stream that appends what is written to a string: the PNG is made
// in memory and goes to its file through the same atomic write as every
// file the game keeps, so a full disk or a device at the path is an error,
// never a half-written picture or a write into a device.
SDL_RWops* StringSink(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* self) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  rw->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}

}  // namespace

std::optional<std::string> SaveScreenshot(SDL_Renderer* renderer, const std::string& path) {
  if (renderer == nullptr) return std::string("no renderer to take a screenshot of");
  // Refused before the picture is made: nothing at the path is touched.
  if (auto refusal = AtomicFile::ExportRefusal(path)) return *refusal;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
    return std::string("cannot read the renderer's size: ") + SDL_GetError();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return std::string("cannot make a screenshot surface: ") + SDL_GetError();
  std::optional<std::string> error;
  std::string png;
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0) {
    error = std::string("cannot read the frame's pixels: ") + SDL_GetError();
  } else if (SDL_RWops* sink = StringSink(png); sink == nullptr || IMG_SavePNG_RW(surface, sink, 1) != 0) {
    error = std::string("cannot make the PNG: ") + IMG_GetError();
  } else if (std::string writeError; !AtomicFile::WriteExport(path, png, writeError)) {
    error = writeError;
  }
  SDL_FreeSurface(surface);
  return error;
}

}  // namespace engine
