/*
 * Clears the record before the backend writes to it, so the new frame's events are not wiped.
 */
#include "engine/input/InputDevices.h"

#include <utility>

namespace engine {

std::unique_ptr<InputBackend> InputDevices::SetBackend(std::unique_ptr<InputBackend> backend) {
  return std::exchange(backend_, std::move(backend));
}

void InputDevices::PollInput(Engine& engine) {
  state_.BeginFrame();
  state_.pointerConsumed = false;
  if (backend_) backend_->Poll(engine, state_);
}

}  // namespace engine
