#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Breaks UTF-8 text into the lines a text widget draws: at every '\n', and,
// when `maxWidth` is positive, between words wherever the next word would
// pass `maxWidth` (as `measure` reports the width of a piece of text). A
// word wider than the whole line keeps a line of its own rather than being
// cut. Spaces at a line break are dropped.
std::vector<std::string> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure);

}  // namespace engine
