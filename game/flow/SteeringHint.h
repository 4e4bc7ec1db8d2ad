#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/profile/InputMode.h"

namespace dropshaft {

// Teaches a new player to steer. In a run that teaches its steering (the
// first run in an input mode not yet introduced, or the replay of one: see
// RunDirector::TeachesSteering) it shows how the active steering works (the
// keys on a desktop, a finger held left or right of the centre, or tilt),
// gives the ball the camera's grace for `graceSeconds`, and once the
// player has steered for `steerSeconds` it fades the hint away, ends the
// grace and stores the mode's one-time flag (a replay stores nothing). In
// any other run it hides its entity before the first frame and does
// nothing more.
//
// The animator's triggers: "Show" (the hint comes in and keeps moving),
// "Hide" (it fades out); its state "HintHidden" is the hint gone.
class SteeringHint : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::Entity> hint;      // the hint's root, hidden when there is nothing to teach
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> caption;
  engine::Ref<engine::Entity> touchPads;  // the two halves of the screen: shown for a finger only
  std::string keyWords;
  std::string touchWords;
  std::string tiltWords;
  // |steering| at least this much counts as steering.
  float steerThreshold = 0.3f;
  // Seconds of steering (scaled time) that teach the mode.
  float steerSeconds = 0.6f;
  // The camera's grace while the hint stands, and how far below the view's
  // top it keeps the ball.
  float graceSeconds = 6.0f;
  float graceMargin = 1.0f;

  void Start() override;
  void Update() override;

  // The hint is up and the player has not steered enough yet.
  bool Teaching() const { return teaching_ && !taught_; }
  // The player steered long enough in this run.
  bool Taught() const { return taught_; }
  InputMode Mode() const { return mode_; }

 private:
  void Finish();

  bool teaching_ = false;
  bool taught_ = false;
  float steered_ = 0.0f;
  InputMode mode_ = InputMode::TAP_N_HOLD;
};

}  // namespace dropshaft
