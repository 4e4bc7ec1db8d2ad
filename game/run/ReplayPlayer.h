#pragma once

#include <optional>

#include "game/replay/Replay.h"
#include "game/replay/RunReport.h"

namespace engine {
class Engine;
class TapeInput;
}  // namespace engine

namespace dropshaft {

// The one replay a process was given to play back (--replay, --verify):
// it is the process's first run, played from the menu exactly as it was
// recorded, and what it did is the process's answer.
//
// Start puts its input on the tape, the frame read just before the run
// first (the menu reads it in its one frame, as the recorded run's menu
// did), and asks for the game scene, which loads at the end of that frame.
class ReplayPlayer {
 public:
  explicit ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}

  const Replay& Played() const { return replay_; }
  // Call once the menu is booted.
  void Start(engine::Engine& engine, engine::TapeInput& tape);
  // Until it has ended, the game scene's run is the replay.
  bool Pending() const { return !report_; }
  void Ended(const RunReport& report) { report_ = report; }
  const std::optional<RunReport>& Report() const { return report_; }

 private:
  Replay replay_;
  std::optional<RunReport> report_;
};

}  // namespace dropshaft
