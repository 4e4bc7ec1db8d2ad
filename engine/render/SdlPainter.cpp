#include "engine/render/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/FontCache.h"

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
}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, FontCache* fonts) : renderer_(renderer), fonts_(fonts) {}

SdlPainter::~SdlPainter() {
  for (auto& [key, entry] : images_) SDL_DestroyTexture(entry.texture);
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

void SdlPainter::DrawText(std::string_view utf8, Vector2 position, float size, Color color, TextAlign align) {
  if (fonts_ == nullptr || utf8.empty() || size <= 0.0f || color.a <= 0.0f) return;
  const FontCache::TextTexture t = fonts_->Get(renderer_, utf8, static_cast<int>(std::lround(size)));
  if (t.texture == nullptr) return;
  float x = position.x;
  if (align == TextAlign::Center) x -= static_cast<float>(t.width) * 0.5f;
  if (align == TextAlign::Right) x -= static_cast<float>(t.width);
  SDL_SetTextureColorMod(t.texture, Channel(color.r), Channel(color.g), Channel(color.b));
  SDL_SetTextureAlphaMod(t.texture, Channel(color.a));
  const SDL_FRect dst{std::round(x), std::round(position.y), static_cast<float>(t.width), static_cast<float>(t.height)};
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

Vector2 SdlPainter::MeasureText(std::string_view utf8, float size) {
  if (fonts_ == nullptr || utf8.empty() || size <= 0.0f) return {0.0f, size > 0.0f ? size : 0.0f};
  const auto [w, h] = fonts_->Measure(utf8, static_cast<int>(std::lround(size)));
  return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
