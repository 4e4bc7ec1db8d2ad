#pragma once

namespace dropshaft {

// The shaft's depth bands: what the scenery (ShaftScenery, the backdrop's
// glow, the depth markers) changes with as the camera goes down. A band is
// kBandDepth world units (metres) of the camera's depth, about 40 s of a
// first run at the start speed, so the first stretch of every run stays as
// it is while the player settles. Drawing only: nothing here touches play.
struct ShaftDepth {
  static constexpr float kBandDepth = 50.0f;
  // 0 from the top, 1 from 50 units down, and so on; negative depths are 0.
  static int BandAt(float depth) { return depth > 0.0f ? static_cast<int>(depth / kBandDepth) : 0; }
};

}  // namespace dropshaft
