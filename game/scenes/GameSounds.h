#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"

namespace dropshaft {

// The game's sounds and music, made by the synthesiser so the game ships no
// sound file it did not make. The clips exist from first use on and are
// shared afterwards (scenes are built many times per process), but their
// samples are made only when a real sound device needs them: music takes a
// few tens of milliseconds to render, which a headless run never pays.
class GameSounds {
 public:
  // Sound ids the game addresses (the meaning of each is fixed by the game's
  // code: spawn, colour change, death, landing, button click, hidden reward).
  static constexpr int kSpawn = 0;
  static constexpr int kColourChange = 1;
  static constexpr int kDeath = 2;
  static constexpr int kLanding = 3;
  static constexpr int kClick = 4;
  static constexpr int kRewardJingle = 5;
  static constexpr int kRewardBoing = 6;
  static constexpr int kRewardWobble = 7;
  // The menu's fanfare for a new best score.
  static constexpr int kNewBest = 8;
  // Two more landings a little higher and lower than the first, so a run
  // of landings does not repeat one blip.
  static constexpr int kLandingHigh = 9;
  static constexpr int kLandingLow = 10;
  // A combo's steps, a semitone apart from its second landing up.
  static constexpr int kComboStepFirst = 11;
  static constexpr int kComboSteps = 12;
  // The group of the hidden tap reward.
  static constexpr int kRewardGroup = 0;

  struct Effect {
    int id;
    engine::AudioClipPtr clip;
    float volumeScale;
  };

  // Every sound effect, in table order.
  static const std::vector<Effect>& Effects();
  // The landing's ids, the first the one the ball names.
  static std::vector<int> Landings() { return {kLanding, kLandingHigh, kLandingLow}; }
  // The combo's step ids, lowest first.
  static std::vector<int> ComboSteps();
  // The ids of the reward group, in order.
  static const std::vector<int>& RewardGroup();
  // The music rotation, in playing order (at least two pieces): each
  // piece's bed, the layer that always plays. Stereo.
  static const std::vector<engine::AudioClipPtr>& Music();
  // The layers that join the bed as the shaft deepens, in the order
  // MusicDepth gives their levels (the rhythm, then the lead): for each
  // layer one clip per piece of Music(), the length of that piece, to be
  // played in step with it. Stereo.
  static const std::vector<std::vector<engine::AudioClipPtr>>& MusicLayers();
};

}  // namespace dropshaft
