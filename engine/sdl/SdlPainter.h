#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL_rect.h>

#include "engine/render/Painter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontCache;

// Paints on an SDL renderer: a window's renderer or a software renderer on a
// surface alike. Without anti-aliasing (the default) edges are snapped to
// whole pixels (a pixel is covered when its centre is inside) and circles
// and rounded corners are filled row by row. With it, the pixels along an
// edge take the shape's colour in proportion to how much of them it covers
// (one pixel of feather, from the distance to the edge); the inside is
// still filled in whole rows and bands, so a smooth shape costs little more
// than a hard one. Images become textures kept while the image lives;
// text comes from the font cache, or is skipped when there is none. Main thread
// only; the renderer and the font cache must outlive the painter.
class SdlPainter final : public Painter {
 public:
  SdlPainter(SDL_Renderer* renderer, FontCache* fonts /* nullable: no text */);
  ~SdlPainter() override;
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }

  // Output size of the renderer in pixels.
  int Width() const override;
  int Height() const override;

  void Clear(Color color) override;
  void FillRect(const RectF& rect, Color color) override;
  void FillRoundedRect(const RectF& rect, float radius, Color color) override;
  void FillCircle(Vector2 center, float radius, Color color) override;
  void DrawImage(const std::shared_ptr<const Image>& image, const RectF& destination, Color tint) override;
  void DrawText(std::string_view utf8, Vector2 position, float size, Color color, TextAlign align,
                FontFace face = FontFace::Text) override;
  Vector2 MeasureText(std::string_view utf8, float size, FontFace face = FontFace::Text) override;
  void SetAntiAliasing(bool smooth) override { smooth_ = smooth; }
  bool AntiAliasing() const { return smooth_; }
  // From a texture of the falloff made once per radius (whole pixels).
  void FillGlow(Vector2 center, float radius, Color color) override;
  // Through the renderer's geometry, blended.
  void FillTriangles(std::span<const PaintVertex> vertices) override;
  // One band per 8-bit step of the colour.
  void FillVerticalGradient(const RectF& rect, Color top, Color bottom) override;

  void DrawImagePart(const std::shared_ptr<const Image>& image, const RectF& source, const RectF& destination,
                     Color tint) override;
  // How many image textures are held (tests).
  std::size_t CachedImages() const { return images_.size(); }

  // The smallest text drawn since the last call, in output pixels (the
  // font's pixel height), with its text; none when no text was drawn. The
  // page's test of the least caption size reads it after every drawn frame.
  struct DrawnText {
    float size = 0.0f;
    std::string text;
  };
  std::optional<DrawnText> TakeSmallestText() { return std::exchange(smallestText_, std::nullopt); }

 private:
  struct ImageTexture {
    std::weak_ptr<const Image> image;
    SDL_Texture* texture = nullptr;
  };
  SDL_Texture* TextureFor(const std::shared_ptr<const Image>& image);
  SDL_Texture* GlowTexture(int radius);
  void DropExpiredImages();
  void FillSmoothRoundedRect(const RectF& rect, float radius, Color color);

  SDL_Renderer* renderer_;
  FontCache* fonts_;
  std::unordered_map<const Image*, ImageTexture> images_;
  std::unordered_map<int, SDL_Texture*> glows_;
  int framesSinceSweep_ = 0;
  bool smooth_ = false;
  // Reused from shape to shape: the edge pixels of a smooth shape, by
  // coverage level, and its inside.
  std::vector<std::vector<SDL_FRect>> edgeLevels_;
  std::vector<SDL_FRect> inside_;
  std::optional<DrawnText> smallestText_;
};

}  // namespace engine
