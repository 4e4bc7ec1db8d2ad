#pragma once

namespace dropshaft {

// The build indices of the game's two scenes, the one list every part
// reads: the scene list registers the scenes under them, the menu and the
// game load each other by them, the run host and the autopilot tell by them
// which scene is playing.
struct SceneIndex {
  static constexpr int Menu = 0;  // where the game boots
  static constexpr int Game = 1;  // where every run is played
};

}  // namespace dropshaft
