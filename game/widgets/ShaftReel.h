#pragma once

#include "engine/base/Vector2.h"
#include "engine/render/Painter.h"

namespace dropshaft {

// The local rewarded video's picture: a short reel of the game itself, a
// ball dropping from row to row down a scrolling shaft in the game's
// colours, a landing's squash, splash and point each time, the score
// counting up, under the game's name. It is drawn straight from `seconds`
// into the video (the same picture for the same moment, looping every few
// rows), inside `stage` (screen pixels, y down), with `unit` pixels to a
// point of the 540×960 design. It draws only: the game's world, its
// generators and its play are never touched.
void DrawShaftReel(engine::Painter& painter, const engine::RectF& stage, float seconds, float unit);

}  // namespace dropshaft
