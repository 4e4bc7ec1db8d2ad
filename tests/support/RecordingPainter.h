#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Painter.h"

namespace testing_support {

// A painter that keeps every call as a record, so tests can ask what was
// drawn, where and in which colour. Text measures as 0.6 of its size per
// byte, like the null painter, so layout code sees plausible widths.
class RecordingPainter final : public engine::Painter {
 public:
  enum class Kind { Clear, Rect, RoundedRect, Circle, Image, Text };

  struct Call {
    Kind kind = Kind::Rect;
    engine::RectF rect{};      // shapes and images; for text, its position (x, y) and measured size
    engine::Color color{};
    std::string text;          // Text only
    float size = 0.0f;         // Text: font size; Circle: radius
    engine::TextAlign align = engine::TextAlign::Left;
    engine::FontFace face = engine::FontFace::Text;  // Text only
  };

  explicit RecordingPainter(int width = 540, int height = 960) : width_(width), height_(height) {}

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Clear(engine::Color color) override { calls.push_back({Kind::Clear, {}, color, {}, 0.0f, {}}); }
  void FillRect(const engine::RectF& rect, engine::Color color) override {
    calls.push_back({Kind::Rect, rect, color, {}, 0.0f, {}});
  }
  void FillRoundedRect(const engine::RectF& rect, float, engine::Color color) override {
    calls.push_back({Kind::RoundedRect, rect, color, {}, 0.0f, {}});
  }
  void FillCircle(engine::Vector2 center, float radius, engine::Color color) override {
    calls.push_back({Kind::Circle, {center.x - radius, center.y - radius, 2 * radius, 2 * radius}, color, {}, radius, {}});
  }
  void DrawImage(const std::shared_ptr<const engine::Image>&, const engine::RectF& destination,
                 engine::Color tint) override {
    calls.push_back({Kind::Image, destination, tint, {}, 0.0f, {}});
  }
  void DrawText(std::string_view utf8, engine::Vector2 position, float size, engine::Color color,
                engine::TextAlign align, engine::FontFace face = engine::FontFace::Text) override {
    const engine::Vector2 m = SizeOf(utf8, size);
    calls.push_back({Kind::Text, {position.x, position.y, m.x, m.y}, color, std::string(utf8), size, align, face});
  }
  engine::Vector2 MeasureText(std::string_view utf8, float size, engine::FontFace = engine::FontFace::Text) override {
    ++measures;
    return SizeOf(utf8, size);
  }
  static engine::Vector2 SizeOf(std::string_view utf8, float size) {
    return {0.6f * size * static_cast<float>(utf8.size()), size};
  }
  // How often MeasureText was called.
  int measures = 0;

  void Reset() { calls.clear(); }

  // Every text drawn, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.kind == Kind::Text) out.push_back(c.text);
    return out;
  }
  // The first text call whose text contains `piece`.
  std::optional<Call> FindText(std::string_view piece) const {
    for (const Call& c : calls)
      if (c.kind == Kind::Text && c.text.find(piece) != std::string::npos) return c;
    return std::nullopt;
  }
  // The last filled shape (rectangle or rounded rectangle) that covers `point`:
  // what a player sees there, text aside.
  std::optional<Call> TopShapeAt(engine::Vector2 point) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if ((it->kind == Kind::Rect || it->kind == Kind::RoundedRect || it->kind == Kind::Image) &&
          it->rect.Contains(point))
        return *it;
    return std::nullopt;
  }

  std::vector<Call> calls;

 private:
  int width_;
  int height_;
};

}  // namespace testing_support
