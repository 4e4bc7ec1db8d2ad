#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/KeptLookup.h"

namespace dropshaft {

class InGameUIController;

// Tells the sound controller how full the music is to be, every frame: in
// the game scene by the rows the ball has reached (MusicDepth::AtRows, a
// watched run's rows too), in a scene without a run the menu's mix. One
// per scene; the controller eases each layer to what is asked, so a new
// run fades the layers back out. Reads the run, never changes it.
//
// What it last told stands until the rows, the run, the controller or the
// controller's own levels (LayerLevelsStamp) change, so a steady frame asks
// nothing.
class MusicDepthFollower : public engine::Component {
 public:
  void Update() override;

 private:
  engine::KeptLookup<InGameUIController> run_;
  struct Told {
    std::uint64_t stamp = 0;  // the controller's stamp after it was told; none is 0
    std::size_t layers = 0;
    bool inRun = false;
    int rows = 0;
    bool operator==(const Told&) const = default;
  };
  Told told_{};
};

}  // namespace dropshaft
