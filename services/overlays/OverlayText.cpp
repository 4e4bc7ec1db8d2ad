#include "services/overlays/OverlayText.h"

#include "engine/render/Painter.h"

namespace services {

std::string FitText(engine::Painter& painter, std::string_view text, float size, float maxWidth) {
  if (painter.MeasureText(text, size).x <= maxWidth) return std::string(text);
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
  std::string cut(text);
  while (!cut.empty()) {
    // Drop one whole UTF-8 character: its continuation bytes, then its lead byte.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    if (painter.MeasureText(cut + std::string(kEllipsis), size).x <= maxWidth) break;
  }
  return cut + std::string(kEllipsis);
}

}  // namespace services
