#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/EntityId.h"
#include "game/replay/RunReport.h"
#include "engine/core/KeptLookup.h"

namespace dropshaft {

class BallController;
class InGameUIController;
class LevelGenerator;
class PauseController;

// Watches the game scene it is part of and keeps what the run did in
// `result` (shared with whoever reads it after the scene is gone): rows,
// the run's score (InGameUIController::RunScore), longest combo, balls lost, continues taken, pauses, frames, and the
// check that folds the ball's position and the score on screen of every
// frame.
//
// It only reads: nothing it does changes the run. Add it last to a game
// scene, so that every frame it sees what the other components made of it.
class RunWatcher : public engine::Component {
 public:
  std::shared_ptr<RunReport> result = std::make_shared<RunReport>();

  void LateUpdate() override;

 private:
  void Fold(std::uint64_t value);

  engine::KeptLookup<LevelGenerator> generator_;
  engine::KeptLookup<InGameUIController> ui_;
  engine::KeptLookup<PauseController> pause_;
  engine::KeptLookup<BallController> ballLookup_;
  engine::EntityId ball_{};
  bool paused_ = false;
  int shown_ = 0;  // the score on screen, as the check folds it
};

}  // namespace dropshaft
