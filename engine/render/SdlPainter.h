#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/Painter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontCache;

// Paints on an SDL renderer: a window's renderer or a software renderer on a
// surface alike. Edges are snapped to whole pixels (a pixel is covered when
// its centre is inside); circles and rounded corners are filled row by row
// without anti-aliasing. Images become textures kept while the image lives;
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
  void DrawText(std::string_view utf8, Vector2 position, float size, Color color, TextAlign align) override;
  Vector2 MeasureText(std::string_view utf8, float size) override;

  // Draws the `source` part (image pixels) of an image (sprites use it).
  void DrawImagePart(const std::shared_ptr<const Image>& image, const RectF& source, const RectF& destination,
                     Color tint);
  // How many image textures are held (tests).
  std::size_t CachedImages() const { return images_.size(); }

 private:
  struct ImageTexture {
    std::weak_ptr<const Image> image;
    SDL_Texture* texture = nullptr;
  };
  SDL_Texture* TextureFor(const std::shared_ptr<const Image>& image);
  void DropExpiredImages();

  SDL_Renderer* renderer_;
  FontCache* fonts_;
  std::unordered_map<const Image*, ImageTexture> images_;
  int framesSinceSweep_ = 0;
};

}  // namespace engine
