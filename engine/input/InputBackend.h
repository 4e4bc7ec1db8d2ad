#pragma once

namespace engine {

class InputState;
class Engine;

// Fills the input state at the start of every frame: from SDL events in a
// window, or from a script in tests and headless runs.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void Poll(Engine& engine, InputState& state) = 0;
};

}  // namespace engine
