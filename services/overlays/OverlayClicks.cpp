/*
 * Remembers which control a press began on and reports a click when the release lands on the same
 * one.
 */
#include "services/overlays/OverlayClicks.h"

#include "engine/input/InputState.h"

namespace services {
namespace {

int ControlAt(std::span<const engine::RectF> controls, engine::Vector2 point) {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].Contains(point)) return static_cast<int>(i);
  return -1;
}

}  // namespace

int OverlayClicks::Update(const engine::InputState& input, float screenHeight,
                          std::span<const engine::RectF> controls) {
  // With a screen 960 high, a pointer at y 900 is 60 from the top.
  const engine::Vector2 point{input.pointerPosition.x, screenHeight - input.pointerPosition.y};
  // Handled before the release, so a press and release within one frame still click.
  if (input.pointerDown) pressed_ = ControlAt(controls, point);
  if (!input.pointerUp) return -1;
  const int released = ControlAt(controls, point);
  const int clicked = (pressed_ >= 0 && released == pressed_) ? released : -1;
  pressed_ = -1;
  return clicked;
}

}  // namespace services
