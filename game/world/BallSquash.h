#pragma once

#include "engine/base/Vector2.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

namespace dropshaft {

// The ball's look in motion, never its body: it flattens on a landing, more
// the harder it lands, springs back, and stretches a little along a fast
// fall. Only the sprite's drawn size changes (the collider keeps its
// radius), so play and replays are untouched. Off with reduced motion.
class BallSquash : public engine::Component {
 public:
  // The sprite's size only; the ball's collider keeps its own.
  static constexpr bool kDrawingOnly = true;
  // ---- scene values ----
  engine::Ref<engine::SpriteRenderer> sprite;
  engine::Ref<engine::Rigidbody2D> body;
  float maxSquash = 0.35f;       // the flattening of the hardest landing, as a fraction
  float hardLanding = 15.0f;     // units per second of the hardest landing
  float recoverSeconds = 0.12f;  // the squash halves in about this long
  float maxStretch = 0.12f;
  float fastFall = 16.0f;        // units per second of the longest stretch

  void Start() override;
  void LateUpdate() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

  float Squash() const { return squash_; }

 private:
  engine::Vector2 baseSize_;
  float squash_ = 0.0f;
};

}  // namespace dropshaft
