#pragma once

#include "engine/core/Component.h"
#include "engine/core/KeptLookup.h"

namespace dropshaft {

class InGameUIController;

// Tells the sound controller how full the music is to be, every frame: in
// the game scene by the rows the ball has reached (MusicDepth::AtRows, a
// watched run's rows too), in a scene without a run the menu's mix. One
// per scene; the controller eases each layer to what is asked, so a new
// run fades the layers back out. Reads the run, never changes it.
class MusicDepthFollower : public engine::Component {
 public:
  void Update() override;

 private:
  engine::KeptLookup<InGameUIController> run_;
};

}  // namespace dropshaft
