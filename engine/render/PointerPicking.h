#pragma once

#include "engine/core/Engine.h"
#include "engine/core/EntityId.h"

namespace engine {

// The pointer in the world: a press and a release that no screen took
// (InputState::pointerConsumed) and that both hit the same entity's
// collider under the main camera make its components' OnMouseUpAsButton.
// A press a screen took forgets the pending one.
class PointerPicking final : public FrameHook {
 public:
  void PickPointer(Engine& engine) override;

 private:
  EntityId pressed_{};
};

}  // namespace engine
