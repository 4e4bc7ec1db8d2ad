#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/CameraShake.h"
#include "engine/core/KeptLookup.h"

namespace dropshaft {

class BallController;

// Gives the view a short shake whenever the ball is lost. Sits on the
// scrolling camera; `shake` is a CameraShake on an inactive entity whose
// target is the view, a child of the scrolling camera, so the jitter moves
// the picture around the scroll and never holds the scroll still. Each loss
// re-arms the shake with the values below and switches it on afresh (a
// CameraShake acts once per activation).
class BallLossShake : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<CameraShake> shake;
  float duration = 0.35f;
  float amount = 0.2f;
  // Radius lost every frame.
  float amountDecrease = 0.01f;

  void LateUpdate() override;

  // Starts the shake now, as a loss does.
  void Shake();

 private:
  engine::KeptLookup<BallController> ball_;
  bool hadBall_ = false;
};

}  // namespace dropshaft
