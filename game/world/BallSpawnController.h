#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace dropshaft {

// Brings a ball into play: plays sound 0, shows the spawn effect, grows its
// own image from nothing over the effect's duration, waits until the effect
// has removed itself, creates the ball at its own position (InGame when the
// game scene, build index 1, is active) and destroys itself in that frame.
//
// The effect template must carry a ParticleSystem and remove its own entity
// when it has finished (stop action Destroy); otherwise no ball comes.
class BallSpawnController : public engine::Component {
 public:
  // ---- scene values ----
  engine::EntityTemplate ballSpawnEffect;
  // Must carry a BallController.
  engine::EntityTemplate ballTemplate;
  // The local x and y scale at the end of the growth.
  float maxScale = 1.0f;

  // The growth's length: the effect's main duration, read before the first frame.
  float Duration() const { return duration_; }

  void Start() override;

 private:
  engine::Routine Spawn();

  float duration_ = 0.0f;
};

}  // namespace dropshaft
