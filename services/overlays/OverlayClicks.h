#pragma once

#include <span>

#include "engine/render/Painter.h"

namespace engine {
class InputState;
}

namespace services {

// The clicks on an overlay's controls: a press and a release on the same
// control, as the UI's buttons work, so a press that slides off a control
// does nothing. The controls are rectangles in screen pixels (y down),
// given afresh each frame.
class OverlayClicks {
 public:
  // Reads this frame's pointer. Returns the index of the control that was
  // clicked in this frame, or -1. `screenHeight` turns the pointer's y-up
  // pixels into the controls' y-down ones.
  int Update(const engine::InputState& input, float screenHeight, std::span<const engine::RectF> controls);
  // The control a held press began on, or -1 (for its pressed look).
  int Pressed() const { return pressed_; }
  // Forgets a held press (the overlay closed).
  void Reset() { pressed_ = -1; }

 private:
  int pressed_ = -1;
};

}  // namespace services
