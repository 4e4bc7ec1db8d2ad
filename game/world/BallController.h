#pragma once

#include "engine/core/Component.h"

namespace dropshaft {

// The player's ball.
class BallController : public engine::Component {
 public:
  bool InGame() const { return inGame_; }
  void SetInGame(bool inGame) { inGame_ = inGame; }

 private:
  bool inGame_ = false;
};

}  // namespace dropshaft
