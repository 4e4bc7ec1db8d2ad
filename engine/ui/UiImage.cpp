/*
 * Draws a picture or a filled shape, or nothing when the colour is fully transparent or the
 * rectangle has no area.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>

#include "engine/render/Painter.h"

namespace engine {

void UiImage::Draw(Painter& painter, const UiLayout& layout, float alpha) const {
  const Color c = DrawColor(alpha);
  if (c.a <= 0.0f || layout.rect.w <= 0.0f || layout.rect.h <= 0.0f) return;
  if (const Sprite& s = ActiveSprite(); !s.Empty()) {
    painter.DrawImage(s.image, layout.rect, c);
    return;
  }
  if (shape == ImageShape::RoundedRectangle && cornerRadius > 0.0f) {
    // Held to half of each side: radius 24 at scale 1 in a 100 by 30 rectangle becomes 15.
    const float radius = std::min({cornerRadius * std::min(layout.scale.x, layout.scale.y), layout.rect.w * 0.5f,
                                   layout.rect.h * 0.5f});
    painter.FillRoundedRect(layout.rect, radius, c);
  } else {
    painter.FillRect(layout.rect, c);
  }
}

}  // namespace engine
