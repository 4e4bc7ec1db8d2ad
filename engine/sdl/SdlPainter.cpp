#include "engine/sdl/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/sdl/FontCache.h"

namespace engine {
namespace {
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Opaque fills are plain copies; the software renderer blends pixel by pixel
// otherwise, which costs several times as much.
void SetColor(SDL_Renderer* r, Color c) {
  const Uint8 a = Channel(c.a);
  SDL_SetRenderDrawBlendMode(r, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, Channel(c.r), Channel(c.g), Channel(c.b), a);
}

// Pixel edges: a pixel is covered when its centre is inside the shape. SDL
// truncates float rectangles, which would make edges of the same shape
// disagree by a pixel; snapping here keeps rows, bands and plain rectangles
// flush with each other.
float Edge(float v) { return std::ceil(v - 0.5f); }

SDL_FRect Snapped(float left, float top, float right, float bottom) {
  const float x0 = Edge(left), y0 = Edge(top);
  return SDL_FRect{x0, y0, Edge(right) - x0, Edge(bottom) - y0};
}

// Shapes with curved edges are filled one pixel row at a time, each row
// sampled at its centre, so no pixel is blended twice.
class RowFill {
 public:
  void Row(float y, float left, float right) {
    const SDL_FRect r = Snapped(left, y, right, y + 1.0f);
    if (r.w > 0.0f && r.h > 0.0f) rows_.push_back(r);
  }
  void Band(float top, float bottom, float left, float right) {
    const SDL_FRect r = Snapped(left, top, right, bottom);
    if (r.w > 0.0f && r.h > 0.0f) rows_.push_back(r);
  }
  void Flush(SDL_Renderer* r) {
    if (!rows_.empty()) SDL_RenderFillRectsF(r, rows_.data(), static_cast<int>(rows_.size()));
    rows_.clear();
  }

 private:
  std::vector<SDL_FRect> rows_;
};

// Edge pixels of a smooth shape are drawn in this many steps of coverage:
// finer than 8-bit colour can show on a one-pixel feather, and few enough
// that each step is one batch of rectangles.
constexpr int kCoverageLevels = 32;

// Adds a one-pixel-high run to `runs`, lengthening the previous run when
// this one continues it on the same row.
void AddRun(std::vector<SDL_FRect>& runs, float x, float y, float w) {
  if (!runs.empty()) {
    SDL_FRect& last = runs.back();
    if (last.y == y && last.h == 1.0f && last.x + last.w == x) {
      last.w += w;
      return;
    }
  }
  runs.push_back(SDL_FRect{x, y, w, 1.0f});
}

// Adds a row of the inside, merging it into the band above when it has the
// same ends.
void AddInsideRow(std::vector<SDL_FRect>& bands, float x, float y, float w) {
  if (!bands.empty()) {
    SDL_FRect& last = bands.back();
    if (last.x == x && last.w == w && last.y + last.h == y) {
      last.h += 1.0f;
      return;
    }
  }
  bands.push_back(SDL_FRect{x, y, w, 1.0f});
}
}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, FontCache* fonts) : renderer_(renderer), fonts_(fonts) {}

SdlPainter::~SdlPainter() {
  for (auto& [key, entry] : images_) SDL_DestroyTexture(entry.texture);
  for (auto& [radius, texture] : glows_) SDL_DestroyTexture(texture);
  if (fonts_ != nullptr) fonts_->ForgetRenderer(renderer_);
}

int SdlPainter::Width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlPainter::Height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlPainter::Clear(Color color) {
  // Once a frame: let go of the textures of images nobody holds any more.
  DropExpiredImages();
  SetColor(renderer_, {color.r, color.g, color.b, 1.0f});
  SDL_RenderClear(renderer_);
}

void SdlPainter::FillRect(const RectF& rect, Color color) {
  if (rect.w <= 0.0f || rect.h <= 0.0f || color.a <= 0.0f) return;
  const SDL_FRect r = Snapped(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
  if (r.w <= 0.0f || r.h <= 0.0f) return;
  SetColor(renderer_, color);
  SDL_RenderFillRectF(renderer_, &r);
}

void SdlPainter::FillRoundedRect(const RectF& rect, float radius, Color color) {
  if (rect.w <= 0.0f || rect.h <= 0.0f || color.a <= 0.0f) return;
  if (smooth_) {
    FillSmoothRoundedRect(rect, radius, color);
    return;
  }
  radius = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) * 0.5f);
  if (radius < 0.5f) {
    FillRect(rect, color);
    return;
  }
  SetColor(renderer_, color);
  RowFill fill;
  const float left = rect.x, right = rect.x + rect.w;
  const float top = rect.y, bottom = rect.y + rect.h;
  // Rows whose centres lie in the rounded bands are cut at the corner
  // circles; the straight band between them is one rectangle.
  const float upper = top + radius, lower = bottom - radius;
  auto inset = [radius](float dy) { return radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy)); };
  float y = Edge(top);
  for (; y + 0.5f < upper; y += 1.0f) {
    const float dx = inset(upper - (y + 0.5f));
    fill.Row(y, left + dx, right - dx);
  }
  const float yLow = std::max(y, Edge(lower));
  fill.Band(y, yLow, left, right);
  for (y = yLow; y + 0.5f < bottom; y += 1.0f) {
    const float dx = y + 0.5f > lower ? inset((y + 0.5f) - lower) : 0.0f;
    fill.Row(y, left + dx, right - dx);
  }
  fill.Flush(renderer_);
}

void SdlPainter::FillCircle(Vector2 center, float radius, Color color) {
  if (radius <= 0.0f || color.a <= 0.0f) return;
  if (smooth_) {
    FillSmoothRoundedRect({center.x - radius, center.y - radius, 2.0f * radius, 2.0f * radius}, radius, color);
    return;
  }
  SetColor(renderer_, color);
  if (radius < 1.0f) {
    // A dot: the pixel under the centre keeps tiny particles visible.
    const SDL_FRect dot{std::floor(center.x), std::floor(center.y), 1.0f, 1.0f};
    SDL_RenderFillRectF(renderer_, &dot);
    return;
  }
  RowFill fill;
  for (float y = Edge(center.y - radius); y + 0.5f < center.y + radius; y += 1.0f) {
    const float dy = y + 0.5f - center.y;
    const float sq = radius * radius - dy * dy;
    if (sq <= 0.0f) continue;
    const float dx = std::sqrt(sq);
    fill.Row(y, center.x - dx, center.x + dx);
  }
  fill.Flush(renderer_);
}

void SdlPainter::FillTriangles(std::span<const PaintVertex> vertices) {
  const std::size_t count = vertices.size() / 3 * 3;
  if (count == 0) return;
  std::vector<SDL_Vertex> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const PaintVertex& v = vertices[i];
    out.push_back({{v.position.x, v.position.y},
                   {Channel(v.color.r), Channel(v.color.g), Channel(v.color.b), Channel(v.color.a)},
                   {0.0f, 0.0f}});
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, out.data(), static_cast<int>(out.size()), nullptr, 0);
}

void SdlPainter::FillSmoothRoundedRect(const RectF& rect, float radius, Color color) {
  const float hx = rect.w * 0.5f, hy = rect.h * 0.5f;
  const float cx = rect.x + hx, cy = rect.y + hy;
  radius = std::clamp(radius, 0.0f, std::min(hx, hy));
  // The corner circles' centres lie this far from the middle.
  const float innerX = hx - radius, innerY = hy - radius;
  // Signed distance from a point to the outline, negative inside.
  auto distance = [&](float px, float py) {
    const float qx = std::abs(px - cx) - innerX, qy = std::abs(py - cy) - innerY;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
  // Half the width of the points of a row (dy past the corner centres)
  // whose distance is at most s; negative when the row has none.
  auto halfWidth = [&](float dy, float s) {
    if (dy <= 0.0f) return dy - radius > s ? -1.0f : hx + s;
    const float rr = radius + s;
    if (rr < dy) return -1.0f;
    return innerX + std::sqrt(rr * rr - dy * dy);
  };

  edgeLevels_.resize(kCoverageLevels + 1);
  inside_.clear();
  // Rows and columns off the picture are skipped; with a logical size set
  // (a resizable window) coordinates are logical, and may reach further
  // than the output's pixels.
  int logicalW = 0, logicalH = 0;
  SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
  const float width = static_cast<float>(std::max(Width(), logicalW));
  const float height = static_cast<float>(std::max(Height(), logicalH));
  // Pixel rows and columns whose centres lie within half a pixel of the shape.
  const float firstRow = std::max(std::floor(rect.y - 0.5f), 0.0f);
  const float lastRow = std::min(std::ceil(rect.y + rect.h + 0.5f), height);
  for (float row = firstRow; row < lastRow; row += 1.0f) {
    const float yc = row + 0.5f;
    const float dy = std::abs(yc - cy) - innerY;
    const float outer = halfWidth(dy, 0.5f);
    if (outer < 0.0f) continue;
    const float inner = halfWidth(dy, -0.5f);
    const float first = std::max(std::floor(cx - outer - 0.5f) + 1.0f, 0.0f);
    const float last = std::min(std::ceil(cx + outer - 0.5f) - 1.0f, width - 1.0f);
    float fullFirst = last + 1.0f, fullLast = last;
    if (inner >= 0.0f) {
      fullFirst = std::max(std::ceil(cx - inner - 0.5f), first);
      fullLast = std::min(std::floor(cx + inner - 0.5f), last);
    }
    auto edge = [&](float column) {
      const float coverage = std::clamp(0.5f - distance(column + 0.5f, yc), 0.0f, 1.0f);
      const int level = static_cast<int>(std::lround(coverage * kCoverageLevels));
      if (level > 0) AddRun(edgeLevels_[static_cast<std::size_t>(level)], column, row, 1.0f);
    };
    if (fullFirst > fullLast) {
      for (float column = first; column <= last; column += 1.0f) edge(column);
      continue;
    }
    for (float column = first; column < fullFirst; column += 1.0f) edge(column);
    AddInsideRow(inside_, fullFirst, row, fullLast - fullFirst + 1.0f);
    for (float column = fullLast + 1.0f; column <= last; column += 1.0f) edge(column);
  }

  if (!inside_.empty()) {
    SetColor(renderer_, color);
    SDL_RenderFillRectsF(renderer_, inside_.data(), static_cast<int>(inside_.size()));
  }
  for (int level = 1; level <= kCoverageLevels; ++level) {
    std::vector<SDL_FRect>& runs = edgeLevels_[static_cast<std::size_t>(level)];
    if (runs.empty()) continue;
    const float share = static_cast<float>(level) / kCoverageLevels;
    SetColor(renderer_, {color.r, color.g, color.b, color.a * share});
    SDL_RenderFillRectsF(renderer_, runs.data(), static_cast<int>(runs.size()));
    runs.clear();
  }
}

SDL_Texture* SdlPainter::GlowTexture(int radius) {
  if (auto it = glows_.find(radius); it != glows_.end()) return it->second;
  // Glows come in few sizes (the ball's, the particles'); a scene that
  // asks for many more starts the collection afresh.
  constexpr std::size_t kMaxGlows = 64;
  if (glows_.size() >= kMaxGlows) {
    for (auto& [r, texture] : glows_) SDL_DestroyTexture(texture);
    glows_.clear();
  }
  const int size = 2 * radius + 1;
  std::vector<Uint8> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4u, 255);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(static_cast<float>(x - radius), static_cast<float>(y - radius)) / radius;
      // A quadratic falloff: bright near the centre, no visible rim.
      const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
      rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4u + 3u] =
          Channel(a);
    }
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, size);
  if (texture == nullptr) return nullptr;
  SDL_UpdateTexture(texture, nullptr, rgba.data(), size * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  glows_[radius] = texture;
  return texture;
}

void SdlPainter::FillGlow(Vector2 center, float radius, Color color) {
  const int r = static_cast<int>(std::lround(radius));
  if (r < 1 || color.a <= 0.0f) return;
  SDL_Texture* texture = GlowTexture(r);
  if (texture == nullptr) return;
  SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
  SDL_SetTextureAlphaMod(texture, Channel(color.a));
  // Whole pixels: the picture is copied, never scaled.
  const SDL_Rect dst{static_cast<int>(std::lround(center.x - 0.5f)) - r, static_cast<int>(std::lround(center.y - 0.5f)) - r,
                     2 * r + 1, 2 * r + 1};
  SDL_RenderCopy(renderer_, texture, nullptr, &dst);
}

void SdlPainter::FillVerticalGradient(const RectF& rect, Color top, Color bottom) {
  if (rect.w <= 0.0f || rect.h <= 0.0f) return;
  const SDL_FRect area = Snapped(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
  struct Rgba {
    Uint8 r, g, b, a;
    bool operator==(const Rgba&) const = default;
  };
  auto at = [&](float row) {
    const Color c = Color::Lerp(top, bottom, (row + 0.5f - rect.y) / rect.h);
    return Rgba{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
  };
  // One rectangle for every run of rows that 8-bit colour shows alike.
  auto fill = [&](Rgba c, float y0, float y1) {
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect band{area.x, y0, area.w, y1 - y0};
    SDL_RenderFillRectF(renderer_, &band);
  };
  const float end = area.y + area.h;
  float start = area.y;
  Rgba current = at(start);
  for (float row = area.y + 1.0f; row < end; row += 1.0f) {
    const Rgba c = at(row);
    if (c == current) continue;
    fill(current, start, row);
    start = row;
    current = c;
  }
  fill(current, start, end);
}

SDL_Texture* SdlPainter::TextureFor(const std::shared_ptr<const Image>& image) {
  auto it = images_.find(image.get());
  if (it != images_.end()) {
    // The same address may belong to a new image once the old one is gone.
    if (it->second.image.lock() == image) return it->second.texture;
    SDL_DestroyTexture(it->second.texture);
    images_.erase(it);
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image->width, image->height);
  if (texture == nullptr) {
    Log::Error(std::string("Cannot make a texture for an image: ") + SDL_GetError());
    return nullptr;
  }
  if (image->rgba.size() >= static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4u) {
    SDL_UpdateTexture(texture, nullptr, image->rgba.data(), image->width * 4);
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  images_[image.get()] = ImageTexture{image, texture};
  return texture;
}

void SdlPainter::DropExpiredImages() {
  for (auto it = images_.begin(); it != images_.end();) {
    if (it->second.image.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = images_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlPainter::DrawImage(const std::shared_ptr<const Image>& image, const RectF& destination, Color tint) {
  if (!image || image->Empty()) return;
  DrawImagePart(image, RectF{0.0f, 0.0f, static_cast<float>(image->width), static_cast<float>(image->height)},
                destination, tint);
}

void SdlPainter::DrawImagePart(const std::shared_ptr<const Image>& image, const RectF& source,
                               const RectF& destination, Color tint) {
  if (!image || image->Empty() || destination.w <= 0.0f || destination.h <= 0.0f || tint.a <= 0.0f) return;
  SDL_Texture* texture = TextureFor(image);
  if (texture == nullptr) return;
  SDL_SetTextureColorMod(texture, Channel(tint.r), Channel(tint.g), Channel(tint.b));
  SDL_SetTextureAlphaMod(texture, Channel(tint.a));
  const SDL_Rect src{static_cast<int>(source.x), static_cast<int>(source.y), static_cast<int>(source.w),
                     static_cast<int>(source.h)};
  const SDL_FRect dst{destination.x, destination.y, destination.w, destination.h};
  SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

void SdlPainter::DrawText(std::string_view utf8, Vector2 position, float size, Color color, TextAlign align,
                          FontFace face) {
  if (fonts_ == nullptr || utf8.empty() || size <= 0.0f || color.a <= 0.0f) return;
  const std::uint32_t rgb = (std::uint32_t{Channel(color.r)} << 16) | (std::uint32_t{Channel(color.g)} << 8) |
                            std::uint32_t{Channel(color.b)};
  const FontCache::TextTexture t = fonts_->Get(renderer_, utf8, static_cast<int>(std::lround(size)), rgb, face);
  if (t.texture == nullptr) return;
  if (!smallestText_ || size < smallestText_->size) smallestText_ = DrawnText{size, std::string(utf8)};
  float x = position.x;
  if (align == TextAlign::Center) x -= static_cast<float>(t.width) * 0.5f;
  if (align == TextAlign::Right) x -= static_cast<float>(t.width);
  SDL_SetTextureAlphaMod(t.texture, Channel(color.a));
  const SDL_FRect dst{std::round(x), std::round(position.y), static_cast<float>(t.width), static_cast<float>(t.height)};
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

Vector2 SdlPainter::MeasureText(std::string_view utf8, float size, FontFace face) {
  if (fonts_ == nullptr || utf8.empty() || size <= 0.0f) return {0.0f, size > 0.0f ? size : 0.0f};
  const auto [w, h] = fonts_->Measure(utf8, static_cast<int>(std::lround(size)), face);
  return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
