#pragma once

#include "engine/base/Insets.h"

namespace dropshaft {

// A browser page's safe-area insets (CSS pixels, the page's
// env(safe-area-inset-*)) as the game's screen sees them: the window
// letterboxes the game's `screenWidth` x `screenHeight` picture, centred,
// into the page's `pageWidth` x `pageHeight`, so an inset covers the
// picture only where it reaches past the bar on its side, and it is scaled
// to the picture's pixels. Bars that already hold the notch leave the
// picture no inset; anything but a positive, finite size gives none.
engine::Insets PageInsetsOnScreen(const engine::Insets& page, float pageWidth, float pageHeight, int screenWidth,
                                  int screenHeight);

}  // namespace dropshaft
