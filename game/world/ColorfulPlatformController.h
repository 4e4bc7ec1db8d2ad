#pragma once

#include <vector>

#include "engine/base/Color.h"
#include "engine/core/Component.h"

namespace dropshaft {

// Makes its entity's sprite wander through a palette: it holds a colour for
// two seconds of game time, fades to a different palette colour picked at
// random (with the engine's global generator), holds that, and so on.
//
// A palette with no colour other than the one held leaves nothing to fade
// to: the sprite keeps its colour for good and a warning says why, once.
class ColorfulPlatformController : public engine::Component {
 public:
  // A fade lasts 1 / speedMultiplier seconds.
  float speedMultiplier = 1.0f;
  std::vector<engine::Color> colors;

  static constexpr float kHoldSeconds = 2.0f;

  // The colour the running or next fade goes to.
  engine::Color NextColor() const { return nextColor_; }
  bool InTransition() const { return transition_; }

  void Start() override;
  void Update() override;

 private:
  // False when the palette holds no colour other than currentColor_.
  bool ChooseNextColor();
  void StartTransition() { transition_ = true; }
  void HoldThenFade();

  engine::Color currentColor_;
  engine::Color nextColor_;
  float t_ = 0.0f;
  bool transition_ = false;
};

}  // namespace dropshaft
