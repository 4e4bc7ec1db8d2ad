#pragma once

namespace engine {
class Engine;
}

namespace dropshaft {

// The buzzes the game gives, through the platform's vibration (a phone's,
// a game controller's rumble): only when the player's haptics setting is
// on, and never while a replay is watched (it earns and stores nothing,
// and is not felt either). None of it touches play.
class Haptics {
 public:
  static constexpr int kBallLostMs = 60;
  static constexpr int kNewBestMs = 180;
  // The settings panel's HAPTICS switch turned on, so the player feels it.
  static constexpr int kSwitchedOnMs = 40;

  Haptics() = delete;
  static void BallLost(engine::Engine& engine);
  static void NewBest(engine::Engine& engine);

 private:
  static void Buzz(engine::Engine& engine, int milliseconds);
};

}  // namespace dropshaft
