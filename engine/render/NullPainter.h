#pragma once

#include "engine/render/Painter.h"

namespace engine {

// A painter that draws nothing, for tests and headless runs without a
// screenshot. Text measures as 0.6 of its size per byte, so layout code
// still sees plausible sizes.
class NullPainter final : public Painter {
 public:
  NullPainter(int width = 540, int height = 960) : width_(width), height_(height) {}

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Clear(Color) override {}
  void FillRect(const RectF&, Color) override {}
  void FillRoundedRect(const RectF&, float, Color) override {}
  void FillCircle(Vector2, float, Color) override {}
  void DrawImage(const std::shared_ptr<const Image>&, const RectF&, Color) override {}
  void DrawText(std::string_view, Vector2, float, Color, TextAlign, FontFace = FontFace::Text) override {}
  Vector2 MeasureText(std::string_view utf8, float size, FontFace = FontFace::Text) override {
    return {0.6f * size * static_cast<float>(utf8.size()), size};
  }

 private:
  int width_;
  int height_;
};

}  // namespace engine
