#include "game/world/BallLossShake.h"

#include "game/profile/Comfort.h"
#include "game/sound/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "game/world/BallController.h"

namespace dropshaft {

void BallLossShake::LateUpdate() {
  // A ball gone since the last frame has been lost: nothing else takes it away.
  const bool ball = ball_.Get(GetEngine()) != nullptr;
  if (hadBall_ && !ball) {
    Shake();
    Haptics::BallLost(GetEngine());
  }
  hadBall_ = ball;
}

void BallLossShake::Shake() {
  CameraShake* s = shake.Get();
  // Reduced motion: the loss is heard and seen, never shaken. The shake
  // moves only the view, never the ball, so play is the same without it.
  if (s == nullptr || Comfort::ReducedMotion()) return;
  engine::Entity& entity = s->GetEntity();
  if (entity.ActiveSelf()) {
    // A shake still running: put the view back at rest before the next one
    // takes its rest position from it.
    entity.SetActive(false);
    if (engine::Entity* view = s->camTransform.Get()) view->GetTransform().SetLocalPosition(s->OriginalPos());
  }
  s->shakeDuration = duration;
  s->shakeAmount = amount;
  s->shakeAmountDecreaseFactor = amountDecrease;
  entity.SetActive(true);
}

}  // namespace dropshaft
