/*
 * Draws an account's avatar and encodes it as a PNG in memory. libpng hands each piece of the file
 * to Append, which adds it to the string that Png returns.
 */
#include "server/core/Avatar.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "services/AvatarPicture.h"

namespace server {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// A string has nothing to flush, but a null here would make libpng fall back to its own flush,
// which expects a FILE.
void Flush(png_structp) {}

}  // namespace

std::string Avatar::Png(std::string_view accountId) {
  const engine::Image image = services::AvatarPicture::Generate(accountId, Size);
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // `info` is null when either creation failed, so one test covers both.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("out of memory for a PNG");
  }
  // Four bytes a pixel: at a width of 96, row 2 starts at byte 768. The vector is built before
  // setjmp, because a long jump does not run destructors.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
  // libpng reports its errors by a long jump back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("the avatar could not be encoded");
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace server
