/*
 * Converts the page's insets to the game's pixels by taking off the letterbox bars, then undoing
 * the picture's scale.
 */
#include "app/PageInsets.h"

#include <algorithm>
#include <cmath>

namespace dropshaft {

engine::Insets PageInsetsOnScreen(const engine::Insets& page, float pageWidth, float pageHeight, int screenWidth,
                                  int screenHeight) {
  const bool sized = std::isfinite(pageWidth) && std::isfinite(pageHeight) && pageWidth > 0.0f && pageHeight > 0.0f &&
                     screenWidth > 0 && screenHeight > 0;
  if (!sized) return {};
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  // The tighter side sets the scale: a 500x1000 screen in a 400x900 page gets 0.8 and bars of 50
  // above and below, so a top inset of 60 becomes 12.5.
  const float scale = std::min(pageWidth / w, pageHeight / h);
  const float barX = (pageWidth - w * scale) / 2.0f;
  const float barY = (pageHeight - h * scale) / 2.0f;
  const auto onPicture = [scale](float inset, float bar) {
    return std::isfinite(inset) ? std::max(inset - bar, 0.0f) / scale : 0.0f;
  };
  return {onPicture(page.top, barY), onPicture(page.right, barX), onPicture(page.bottom, barY),
          onPicture(page.left, barX)};
}

}  // namespace dropshaft
