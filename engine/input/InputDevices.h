#pragma once

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputState.h"

namespace engine {

// Input in the frame: at the start of every frame it forgets the last
// frame's events and has the backend fill the input record. The backend
// can be replaced or wrapped at any time outside a frame (a recorder that
// passes every poll on, a replay that stands in for the device); with no
// backend the record keeps its held state and sees no events.
class InputDevices final : public FrameHook {
 public:
  InputDevices() = default;
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  InputState& State() { return state_; }
  // Replaces the backend and returns the one it replaces (nullptr if none),
  // so that a wrapper can take it over.
  std::unique_ptr<InputBackend> SetBackend(std::unique_ptr<InputBackend> backend);
  InputBackend* Backend() const { return backend_.get(); }

  void PollInput(Engine& engine) override;

 private:
  InputState state_;
  std::unique_ptr<InputBackend> backend_;
};

}  // namespace engine
