#include "engine/ui/Text.h"

#include <algorithm>
#include <vector>

#include "engine/ui/TextLayout.h"

namespace engine {

const std::vector<std::string>& Text::LinesFor(Painter& painter, float size, float width) const {
  // Wrapping depends on the width only; the height stays 0 in this key.
  if (!lines_.of.Is(text, &painter, face, size, width, 0.0f)) {
    lines_.lines = WrapText(text, width, [&painter, size, f = face](std::string_view piece) {
      return painter.MeasureText(piece, size, f).x;
    });
    lines_.of = Measured{text, &painter, face, size, width, 0.0f};
  }
  return lines_.lines;
}

float Text::GrownSize(Painter& painter, float size, const RectF& rect) const {
  if (globalScale_ <= 1.0f || text.empty() || size <= 0.0f) return size * globalScale_;
  if (growth_.scale == globalScale_ && growth_.of.Is(text, &painter, face, size, rect.w, rect.h)) return growth_.grown;

  struct Extent {
    float widest = 0.0f;
    float height = 0.0f;
    std::size_t lines = 0;
  };
  const auto extentAt = [&](float pixels) {
    const auto measure = [&painter, pixels, f = face](std::string_view piece) {
      return painter.MeasureText(piece, pixels, f).x;
    };
    const std::vector<std::string> wrapped = WrapText(text, rect.w, measure);
    Extent e;
    for (const std::string& line : wrapped) e.widest = std::max(e.widest, measure(line));
    e.height = pixels * lineSpacing * static_cast<float>(wrapped.size() - 1) + pixels;
    e.lines = wrapped.size();
    return e;
  };
  // A one-line label stays one line; wrapped text may wrap further. No
  // line grows past the rectangle's width, or past its own width when a
  // long word already spills out at the normal size. The height binds only
  // a caption that fits it at the normal size: centred captions often sit
  // in rectangles too short for one line and stand alone.
  const Extent normal = extentAt(size);
  const float widest = std::max(rect.w, normal.widest);
  const bool boundByHeight = rect.h > 0.0f && normal.height <= rect.h;
  const auto fits = [&](float pixels) {
    const Extent e = extentAt(pixels);
    return (normal.lines > 1 || e.lines == 1) && (rect.w <= 0.0f || e.widest <= widest) &&
           (!boundByHeight || e.height <= rect.h);
  };
  float grown = size * globalScale_;
  if (!fits(grown)) {
    // How far text can grow and still fit is not quite proportional to its
    // size (wrapping jumps), so halve the interval a few times.
    float low = size;
    float high = grown;
    for (int i = 0; i < 6; ++i) {
      const float mid = 0.5f * (low + high);
      (fits(mid) ? low : high) = mid;
    }
    grown = low;
  }
  growth_ = Growth{Measured{text, &painter, face, size, rect.w, rect.h}, globalScale_, grown};
  return grown;
}

void Text::Draw(Painter& painter, const UiLayout& layout, float alpha) const {
  const Color c = DrawColor(alpha);
  const RectF& r = layout.rect;
  const float size = GrownSize(painter, fontSize * layout.scale.y, r);
  if (c.a <= 0.0f || text.empty() || size <= 0.0f) return;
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
