#pragma once

#include "engine/core/Component.h"

namespace dropshaft {

// Fixes the engine-wide frame and power settings once, before its first
// frame: no vertical sync, 60 frames per second, physics steps of 0.016 s,
// and a screen that never dims while the game runs. They stay in force for
// the process, so one Initializer in the first scene is enough.
class Initializer : public engine::Component {
 public:
  void Start() override;
};

}  // namespace dropshaft
