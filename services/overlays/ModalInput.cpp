/*
 * Turns one frame of engine input into a back press, a click or nothing, marking what it takes as
 * consumed.
 */
#include "services/overlays/ModalInput.h"

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"

namespace services {

ModalInputResult ModalInput::Take(engine::Engine& engine, bool open, std::span<const engine::RectF> controls) {
  engine::InputState& input = engine.Input();
  if (!open) {
    clicks_.Reset();
    if (pressHeld_) {
      input.pointerConsumed = true;
      // Cleared only after consuming, so the release frame itself is still taken.
      if (input.pointerUp || !input.pointerHeld) pressHeld_ = false;
    }
    return {};
  }

  // Read before the next line sets the flag, or every event would look taken by another hook.
  const bool takenAbove = input.pointerConsumed;
  input.pointerConsumed = true;
  if (input.pointerDown) pressHeld_ = true;
  if (input.pointerUp || !input.pointerHeld) pressHeld_ = false;

  if (input.GetKeyDown(engine::Key::Escape)) {
    input.ConsumeKeyDown(engine::Key::Escape);
    clicks_.Reset();
    return {.back = true};
  }
  if (takenAbove) {
    clicks_.Reset();
    return {};
  }
  return {.clicked = clicks_.Update(input, static_cast<float>(engine.ScreenHeight()), controls)};
}

}  // namespace services
