#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/base/Color.h"
#include "engine/base/Image.h"
#include "engine/base/Vector2.h"

namespace engine {

// A rectangle in screen pixels: x, y of the top-left corner (y down, as the
// window is), width and height.
struct RectF {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

enum class TextAlign { Left, Center, Right };

// Which of the game's two faces a text is drawn in: the text face of every
// caption, or the display face of the logo and the score.
enum class FontFace { Text, Display };

// A corner of a painted triangle: a point in screen pixels and its colour.
struct PaintVertex {
  Vector2 position;
  Color color;
};

// What the world and the UI draw with, in screen pixels with y down. The
// engine draws only through it; the backends live outside it: the SDL
// platform's painter (a window or a software surface for screenshots,
// engine/sdl), the NullPainter of headless runs, and a recorder for tests.
// Only valid during the render phase of a frame.
class Painter {
 public:
  virtual ~Painter() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  virtual void Clear(Color color) = 0;
  virtual void FillRect(const RectF& rect, Color color) = 0;
  virtual void FillRoundedRect(const RectF& rect, float radius, Color color) = 0;
  virtual void FillCircle(Vector2 center, float radius, Color color) = 0;
  // Draws a picture scaled into `destination`. Backends keep a texture per
  // image while the image lives, so a picture that does not change is
  // uploaded once.
  virtual void DrawImage(const std::shared_ptr<const Image>& image, const RectF& destination, Color tint) = 0;
  // Draws the `source` part of an image (in image pixels, rows top down)
  // scaled into `destination`: a sprite cut from a sheet. This default
  // draws the whole image, for painters that only stand in for a picture.
  virtual void DrawImagePart(const std::shared_ptr<const Image>& image, const RectF& /*source*/,
                             const RectF& destination, Color tint) {
    DrawImage(image, destination, tint);
  }
  // Text in one of the game's faces, its top edge at `position.y`; `size`
  // is the font's pixel height. Without a font it draws nothing.
  // (Overrides repeat the default face: a default argument is the static type's.)
  virtual void DrawText(std::string_view utf8, Vector2 position, float size, Color color, TextAlign align,
                        FontFace face = FontFace::Text) = 0;
  virtual Vector2 MeasureText(std::string_view utf8, float size, FontFace face = FontFace::Text) = 0;

  // Shapes with smooth (anti-aliased) edges from now on, or hard pixel
  // edges. A painter that cannot smooth ignores it.
  virtual void SetAntiAliasing(bool /*smooth*/) {}
  // A soft light: `color` at the centre fading to nothing at `radius`
  // pixels. This default stacks a few translucent discs.
  virtual void FillGlow(Vector2 center, float radius, Color color) {
    constexpr int kDiscs = 4;
    for (int i = kDiscs; i >= 1; --i) {
      const float f = static_cast<float>(i) / kDiscs;
      FillCircle(center, radius * f, {color.r, color.g, color.b, color.a / kDiscs});
    }
  }
  // Triangles, three vertices each, every one filled once with its corners'
  // colours blended across it: a ribbon drawn as a strip of them has no
  // seams or doubled overlaps. This default draws a disc at each triangle's
  // centre, for painters that only stand in for the picture.
  virtual void FillTriangles(std::span<const PaintVertex> vertices) {
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
      const PaintVertex& a = vertices[i];
      const PaintVertex& b = vertices[i + 1];
      const PaintVertex& c = vertices[i + 2];
      FillCircle({(a.position.x + b.position.x + c.position.x) / 3.0f, (a.position.y + b.position.y + c.position.y) / 3.0f},
                 1.0f, Color::Lerp(Color::Lerp(a.color, b.color, 0.5f), c.color, 1.0f / 3.0f));
    }
  }
  // A rectangle whose colour runs from `top` at its upper edge to `bottom`
  // at its lower one. This default fills horizontal bands.
  virtual void FillVerticalGradient(const RectF& rect, Color top, Color bottom) {
    constexpr int kBands = 32;
    for (int i = 0; i < kBands; ++i) {
      const float y0 = rect.y + rect.h * static_cast<float>(i) / kBands;
      const float y1 = rect.y + rect.h * static_cast<float>(i + 1) / kBands;
      FillRect({rect.x, y0, rect.w, y1 - y0}, Color::Lerp(top, bottom, (static_cast<float>(i) + 0.5f) / kBands));
    }
  }
};

}  // namespace engine
