#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/base/Vector3.h"

namespace dropshaft {

// Jitters a transform around its rest position with a shrinking amplitude
// for a limited time, from the moment its entity becomes active. Nothing in
// the code starts it; placing it in a scene does.
class CameraShake : public engine::Component {
 public:
  // The entity whose transform shakes; none means this component's own.
  engine::Ref<engine::Entity> camTransform;
  float shakeDuration = 3.0f;
  float shakeDurationDecreaseFactor = 1.0f;
  float shakeAmount = 0.7f;
  // Radius lost every frame: a fixed amount, not scaled by time.
  float shakeAmountDecreaseFactor = 0.01f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  engine::Vector3 OriginalPos() const { return originalPos_; }

 private:
  engine::Vector3 originalPos_;
};

}  // namespace dropshaft
