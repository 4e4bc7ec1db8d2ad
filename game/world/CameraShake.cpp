/*
 * Moves the target to a random offset around its stored rest position each frame until the time
 * runs out, then holds it at rest.
 */
#include "game/world/CameraShake.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/base/Random.h"

namespace dropshaft {

void CameraShake::Awake() {
  if (!camTransform) camTransform = &GetEntity();
}

void CameraShake::OnEnable() {
  // Taken at each activation, so the target must already be at rest or its offset becomes the new
  // rest.
  if (camTransform) originalPos_ = camTransform->GetTransform().LocalPosition();
}

void CameraShake::Update() {
  engine::Entity* target = camTransform.Get();
  if (target == nullptr) return;
  engine::Transform& t = target->GetTransform();
  // The default 0.7 loses 0.01 a frame and is used up after about 70 frames; the floor keeps the
  // radius from going negative.
  shakeAmount = std::max(shakeAmount, 0.0f);
  if (shakeDuration > 0.0f) {
    t.SetLocalPosition(originalPos_ + engine::Random::InsideUnitSphere() * shakeAmount);
    shakeDuration -= GetEngine().Clock().deltaTime * shakeDurationDecreaseFactor;
    shakeAmount -= shakeAmountDecreaseFactor;
  } else {
    shakeDuration = 0.0f;
    t.SetLocalPosition(originalPos_);
  }
}

}  // namespace dropshaft
