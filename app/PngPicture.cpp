/*
 * Turns PNG bytes held in memory into tightly packed RGBA pixels, giving nothing when the input is
 * empty, too large or cannot be decoded.
 */
#include "app/PngPicture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace dropshaft {

std::optional<engine::Image> DecodePngPicture(const std::string& png) {
  // The 4 MiB limit also keeps the size within the int that SDL takes below.
  if (png.empty() || png.size() > (4u << 20)) return std::nullopt;
  // Reads straight from `png` without a copy; the load below closes it, even when it fails.
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  if (rw == nullptr) return std::nullopt;
  // Only PNG: the loader is not asked to guess at other formats.
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, "PNG");
  if (loaded == nullptr) return std::nullopt;
  std::optional<engine::Image> image;
  if (loaded->w > 0 && loaded->h > 0 && loaded->w <= 512 && loaded->h <= 512) {
    if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)) {
      engine::Image out;
      out.width = rgba->w;
      out.height = rgba->h;
      out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
      // Row by row, because a surface's pitch may be wider than its width times 4 bytes.
      for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * out.width * 4],
                    static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(out.width) * 4);
      SDL_FreeSurface(rgba);
      image = std::move(out);
    }
  }
  SDL_FreeSurface(loaded);
  return image;
}

}  // namespace dropshaft
