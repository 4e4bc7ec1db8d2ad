#pragma once

#include <array>
#include <cstddef>

namespace dropshaft {

// How the music builds as the shaft deepens: the levels (0 to 1) of the
// layers that join the music's bed, in the order of GameSounds::MusicLayers
// (the rhythm, then the lead), by the rows the ball has reached in the run.
// The shaft starts on the bed alone; the rhythm comes in over a few rows
// once the player has found the game's pace (about ten seconds of a first
// run), the tune a while later (about half a minute). A level never falls
// as a run goes deeper. Nothing here touches play.
class MusicDepth {
 public:
  static constexpr std::size_t kLayers = 2;
  using Levels = std::array<float, kLayers>;

  // Rows over which each layer rises from silent to full.
  static constexpr int kRhythmFrom = 6;
  static constexpr int kRhythmFull = 10;
  static constexpr int kLeadFrom = 20;
  static constexpr int kLeadFull = 26;

  static Levels AtRows(int rowsReached);
  // The menu's music: the tune over the bed, without the drums.
  static Levels InMenu() { return {0.0f, 0.7f}; }
};

}  // namespace dropshaft
