#include "engine/ui/Text.h"

#include <algorithm>
#include <vector>

#include "engine/ui/TextLayout.h"

namespace engine {

const std::vector<std::string>& Text::LinesFor(Painter& painter, float size, float width) const {
  if (lines_.painter != &painter || lines_.face != face || lines_.size != size || lines_.width != width ||
      lines_.text != text) {
    lines_.lines = WrapText(text, width, [&painter, size, f = face](std::string_view piece) {
      return painter.MeasureText(piece, size, f).x;
    });
    lines_.text = text;
    lines_.painter = &painter;
    lines_.face = face;
    lines_.size = size;
    lines_.width = width;
  }
  return lines_.lines;
}

void Text::Draw(Painter& painter, const UiLayout& layout, float alpha) const {
  const Color c = DrawColor(alpha);
  const float size = fontSize * layout.scale.y * globalScale_;
  if (c.a <= 0.0f || text.empty() || size <= 0.0f) return;
  const RectF& r = layout.rect;
  const std::vector<std::string>& lines = LinesFor(painter, size, r.w);

  const float lineHeight = size * lineSpacing;
  const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + size;
  float y = r.y;
  if (verticalAlignment == VerticalAlign::Middle) y = r.y + (r.h - blockHeight) * 0.5f;
  if (verticalAlignment == VerticalAlign::Bottom) y = r.y + r.h - blockHeight;
  float x = r.x;
  if (alignment == TextAlign::Center) x = r.x + r.w * 0.5f;
  if (alignment == TextAlign::Right) x = r.x + r.w;
  // The font has one weight; bold is the line drawn twice, a hair apart.
  const float boldOffset = std::max(1.0f, size / 24.0f);

  const float outline = outlineWidth * layout.scale.y;
  Color o = outlineColor;
  o.a *= c.a;
  // Eight copies around the glyph: round enough at the widths captions use.
  constexpr float kDiagonal = 0.7071f;
  const Vector2 around[] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f},
                            {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};

  for (const std::string& line : lines) {
    if (!line.empty() && outline > 0.0f && o.a > 0.0f) {
      for (const Vector2& d : around) {
        const float extra = bold ? boldOffset : 0.0f;
        painter.DrawText(line, {x + d.x * outline + (d.x > 0.0f ? extra : 0.0f), y + d.y * outline}, size, o, alignment,
                         face);
      }
    }
    if (!line.empty()) {
      painter.DrawText(line, {x, y}, size, c, alignment, face);
      if (bold) painter.DrawText(line, {x + boldOffset, y}, size, c, alignment, face);
    }
    y += lineHeight;
  }
}

}  // namespace engine
