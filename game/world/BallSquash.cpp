/*
 * Keeps one squash value that landings raise and LateUpdate decays, then combines it with a
 * stretch from the falling speed to scale the sprite from the size read in Start.
 */
#include "game/world/BallSquash.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/physics/Collision2D.h"
#include "game/profile/Comfort.h"

namespace dropshaft {

void BallSquash::Start() {
  if (const engine::SpriteRenderer* s = sprite.Get()) baseSize_ = s->Size();
}

void BallSquash::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (collision.entity == nullptr || !collision.entity->CompareTag("Platform")) return;
  const float strength = std::clamp(collision.relativeVelocity.y / hardLanding, 0.0f, 1.0f);
  // The larger value wins, so a soft bounce never cuts short a hard landing's squash; a landing at
  // 7.5 gives 0.5 * 0.35 = 0.175.
  squash_ = std::max(squash_, strength * maxSquash);
}

void BallSquash::LateUpdate() {
  engine::SpriteRenderer* s = sprite.Get();
  if (s == nullptr) return;
  if (Comfort::ReducedMotion()) {
    squash_ = 0.0f;
    s->SetSize(baseSize_);
    return;
  }
  const float dt = GetEngine().Clock().deltaTime;
  if (recoverSeconds > 0.0f) squash_ *= std::exp2(-dt / recoverSeconds);
  // Halving alone would leave a tiny squash for a long time, so a small rest is dropped.
  if (squash_ < 0.005f) squash_ = 0.0f;
  float stretch = 0.0f;
  if (const engine::Rigidbody2D* b = body.Get())
    stretch = std::clamp(-b->Velocity().y / fastFall, 0.0f, 1.0f) * maxStretch;
  // Flattened: wider and lower; stretched: narrower and taller.
  const float wide = 1.0f + squash_ - stretch * 0.5f;
  const float tall = 1.0f - squash_ + stretch;
  s->SetSize({baseSize_.x * wide, baseSize_.y * tall});
}

}  // namespace dropshaft
