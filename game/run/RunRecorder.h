#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/replay/Replay.h"
#include "game/replay/RunReport.h"

namespace engine {
class TapeInput;
}

namespace dropshaft {

// Records a run of the player's as it is played: what shaped it (the game's
// version, the seed, the daily date, the settings) at its start, the frame
// read just before it, and every frame of input from then on, taken from the
// input tape; at its end the whole replay, with what the run did.
//
// Main thread only; the tape must outlive the recorder (the engine owns it).
class RunRecorder {
 public:
  RunRecorder(std::string gameVersion, engine::TapeInput& tape);

  // A run begins: call as its scene is built, once the generators are seeded.
  // `steeringHint`: the run teaches its steering (its replay repeats that);
  // `player`: who plays it, as the game service names them (may be empty).
  void Begin(std::uint64_t seed, std::optional<std::string> daily, RunSettings settings, bool steeringHint,
             std::string player = {});
  bool Recording() const { return recording_; }
  // The run ended and did `result`: its replay. Nothing is recorded after.
  Replay End(const RunReport& result);

  // The run being recorded: all but its input and result.
  const Replay& Current() const { return current_; }

 private:
  std::string gameVersion_;
  engine::TapeInput& tape_;
  bool recording_ = false;
  Replay current_;
};

}  // namespace dropshaft
