#pragma once

#include "engine/core/Component.h"

namespace dropshaft {

// Whoever keeps the score of a run, as the ball tells it of its landings:
// the in-game UI, a floor above the world, implements it, and the ball finds
// it in its scene without knowing it.
class ScoreCounter : public engine::Component {
 public:
  // A point; `pop` asks for the score text's "Pop".
  virtual void IncreaseScore(bool pop) = 0;
  // One combo step.
  virtual void IncreaseComboScore() = 0;
  // The combo ends (the ball landed where it had landed before).
  virtual void EndCombo() = 0;
  // The running combo's length (the landing's look grows with it).
  virtual int ComboLength() const { return 0; }
};

}  // namespace dropshaft
