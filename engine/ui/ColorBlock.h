#pragma once

#include "engine/base/Color.h"

namespace engine {

// The tints a button, toggle or slider gives its target image in each of
// its looks. They multiply the image's own colour, so code that colours an
// image keeps its colour through every look.
struct ColorBlock {
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};  // the pointer is over it
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};      // held down on it
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};     // it ignores the pointer
};

}  // namespace engine
