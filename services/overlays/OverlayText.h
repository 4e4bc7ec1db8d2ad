#pragma once

#include <string>
#include <string_view>

namespace engine {
class Painter;
}

namespace services {

// `text` as it fits in `maxWidth` pixels at font size `size`: whole when it
// fits, otherwise cut at a character boundary and ended with an ellipsis (a
// long player or achievement name must not run over the next column). Render
// phase only, as it measures with the painter.
std::string FitText(engine::Painter& painter, std::string_view text, float size, float maxWidth);

}  // namespace services
