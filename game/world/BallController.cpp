/*
 * Steers a ball by input, turns its platform collisions into score and effects, and destroys it
 * once it is out of bounds. Start caches the scene's controllers, and later methods test those
 * references before use, so a ball outside play skips those parts. A platform collision runs
 * Splash and then Land, which checks a short memory shared by all balls before it scores. Death
 * goes through DieOutOfBounds, whose flag tells OnDestroy to show the effect.
 */
#include "game/world/BallController.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/clients/Clients.h"
#include "game/clients/GPGSIds.h"
#include "game/world/InGameCameraController.h"
#include "game/world/InputController.h"
#include "game/world/LevelGenerator.h"
#include "game/world/ScoreCounter.h"
#include "game/world/WorldSounds.h"
#include "toolkit/Singletons.h"
#include "toolkit/extensions/PrimitiveExts.h"

namespace dropshaft {
namespace {
constexpr int kDeathSound = 2;
constexpr int kLandingSound = 3;
constexpr int kEasterEggGuardSound = 5;
constexpr int kEasterEggGroup = 0;
}  // namespace

void BallController::Start() {
  minMaxHitStrength_ = Velmora::Rangef::Create(11.0f, 15.0f);
  minMaxParticlesSpeed_ = Velmora::Rangef::Create(3.0f, 5.0f);
  minMaxParticlesCount_ = Velmora::Rangef::Create(5.0f, 10.0f);
  if (!rigidbody) rigidbody = GetEntity().GetComponent<engine::Rigidbody2D>();
  input_ = Velmora::Singletons::Get<InputController>();
  // SetInGame must be called before this runs: a ball not in play keeps these references empty,
  // which also switches off the out-of-view check in Update.
  if (inGame_) {
    gen_ = Velmora::Singletons::Get<LevelGenerator>();
    cameraController_ = Velmora::Singletons::Get<InGameCameraController>();
    FindScoreCounter();
  }
  // A new ball, also one after a continue, remembers no platform.
  lastTouchedPlatforms = {};
  // Land adds the new platform before it drops the oldest, so the list briefly holds three.
  lastTouchedPlatforms.reserve(3);
}

void BallController::Update() {
  engine::Rigidbody2D* body = rigidbody.Get();
  if (body == nullptr) return;
  Steer(*body);
  if (const InGameCameraController* cam = cameraController_.Get()) {
    if (!cam->Viewport().Contains(body->Position())) DieOutOfBounds();
  }
}

void BallController::Steer(engine::Rigidbody2D& body) {
  const float u = input_ ? input_->InputValue() : 0.0f;
  engine::Vector2 v = body.Velocity();
  // At full input and 60 frames a second the defaults add 100 / 60 = 1.67 a frame; with the
  // damping of 0.8 the speed settles near 6.7, below the limit of 10.
  v.x += u * speedMultiplier * GetEngine().Clock().deltaTime;
  v.x = std::clamp(v.x, -maxVelocity, maxVelocity);
  // Per frame, not per second: the damping is tuned at the fixed 60 frames.
  v.x *= velocityDecreaseFactor;
  body.SetVelocity(v);
}

void BallController::OnTriggerEnter2D(engine::Collider2D& /*other*/) { DieOutOfBounds(); }

void BallController::DieOutOfBounds() {
  if (GetEntity().IsDestroyed()) return;
  // Set before Destroy, since OnDestroy reads it to tell a death from a scene unload.
  outOfBounds_ = true;
  GetEngine().Destroy(Id());
}

void BallController::OnDestroy() {
  // Only a ball that left the play area dies visibly; a scene unload is silent.
  if (!outOfBounds_) return;
  if (deathEffect) GetEngine().Instantiate(deathEffect, GetEntity().GetTransform().Position(), "Death Effect");
  WorldSounds::Play(kDeathSound);
}

void BallController::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (!inGame_) return;
  engine::Entity* other = collision.entity;
  if (other == nullptr || !other->CompareTag("Platform")) return;
  const engine::Rigidbody2D* body = rigidbody.Get();
  const engine::Vector3 own = GetEntity().GetTransform().Position();
  // Splash comes first, so its burst is sized by the combo as it stood before this landing.
  Splash(collision.relativeVelocity.y, body != nullptr ? body->Position() : engine::Vector2{own.x, own.y});
  Land(engine::Ref<engine::Entity>(other));
}

void BallController::Splash(float hitStrength, engine::Vector2 at) {
  // Landings slower than 11 make no splash, nor do contacts with a negative vertical value; those
  // above 15 count as 15.
  if (hitStrength < minMaxHitStrength_.Min()) return;
  hitStrength = std::min(hitStrength, minMaxHitStrength_.Max());
  if (!splashEffectTemplate) return;
  engine::Entity& splash = GetEngine().Instantiate(splashEffectTemplate, {at.x, at.y, 0.0f}, "Splash");
  auto* particles = splash.GetComponent<engine::ParticleSystem>();
  if (particles == nullptr) {
    engine::Log::Warning("The ball's splash effect has no particle system to size.");
    return;
  }
  const Velmora::Rangef& hit = minMaxHitStrength_;
  particles->SetStartSpeed(Velmora::PrimitiveExts::Remap(hitStrength, hit.Min(), hit.Max(), minMaxParticlesSpeed_.Min(),
                                                         minMaxParticlesSpeed_.Max(), true));
  if (particles->BurstCount() == 0) {
    engine::Log::Warning("The ball's splash effect has no emission burst to size.");
    return;
  }
  engine::ParticleBurst burst = particles->GetBurst(0);
  // A half goes to the even neighbour: 7.5 particles are 8, 6.5 are 6.
  burst.count = static_cast<int>(std::nearbyint(Velmora::PrimitiveExts::Remap(
      hitStrength, hit.Min(), hit.Max(), minMaxParticlesCount_.Min(), minMaxParticlesCount_.Max(), true)));
  // A running combo makes every landing's burst bigger, up to twice the
  // size at a combo of ten (the particles draw from their own generator, so
  // their number never touches play).
  if (const ScoreCounter* counter = score_.Get()) {
    // The combo is capped at 10: a burst of 8 grows to 10 at a combo of 2 (9.6 rounded) and to 16
    // at 10; a combo of 1 changes nothing.
    const int combo = std::min(counter->ComboLength(), 10);
    if (combo > 1) burst.count = static_cast<int>(std::lround(burst.count * (1.0f + 0.1f * combo)));
  }
  particles->SetBurst(0, burst);
}

void BallController::Land(const engine::Ref<engine::Entity>& platform) {
  // Bouncing again on one of the last two platforms scores nothing.
  if (std::find(lastTouchedPlatforms.begin(), lastTouchedPlatforms.end(), platform) != lastTouchedPlatforms.end())
    return;
  const engine::Ref<engine::Entity> prev =
      lastTouchedPlatforms.empty() ? engine::Ref<engine::Entity>() : lastTouchedPlatforms.back();
  // The combo grows when the generator finds this platform on the previous one's level or the
  // next; otherwise it ends. With no generator the combo is left alone, but the point below still
  // counts.
  if (const LevelGenerator* gen = gen_.Get()) {
    if (gen->IsSameLevelPlatform(prev, platform) || gen->IsNextLevelPlatform(prev, platform)) {
      IncreaseComboScore();
    } else {
      EndCombo();
    }
  }
  IncreaseScore();
  lastTouchedPlatforms.push_back(platform);
  PlayLandingSound();
  // Keeps two: after landings on A, B and C the list holds B and C, so A would score again.
  if (lastTouchedPlatforms.size() > 2) lastTouchedPlatforms.erase(lastTouchedPlatforms.begin());
}

void BallController::PlayLandingSound() {
  int id = kLandingSound;
  if (!landingSounds.empty()) {
    // Mostly the landing itself; a neighbour every few landings, in an
    // order that does not sound like a pattern.
    static constexpr int kPick[] = {0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 0, 2};
    const int pick = kPick[static_cast<std::size_t>(landings_++) % std::size(kPick)];
    // Wraps the pick for short lists: with two sounds a pick of 2 plays the first, and with one
    // sound each pick does.
    id = landingSounds[static_cast<std::size_t>(pick) % landingSounds.size()];
  }
  float pan = 0.0f;
  if (const InGameCameraController* camera = cameraController_.Get()) {
    const ViewRect& view = camera->Viewport();
    const float half = (view.xMax - view.xMin) * 0.5f;
    // A view without width would divide by zero, so the sound stays centred. In a view from -3 to
    // 3, a ball at x 1.5 pans 0.5 * 0.7 = 0.35.
    if (half > 0.0f)
      pan = std::clamp((GetEntity().GetTransform().Position().x - (view.xMin + half)) / half, -1.0f, 1.0f) *
            landingPanWidth;
  }
  WorldSounds::PlayPanned(id, pan);
}

void BallController::OnMouseUpAsButton() {
  ++clickedTimes_;
  // With the default of 4, the fourth tap gets past this check; the reset below then asks for
  // another four.
  if (clickedTimes_ < clickTimes) return;
  // While sound 5 plays the count stays, so the next tap tries again.
  if (WorldSounds::IsPlaying(kEasterEggGuardSound)) return;
  if (Clients::HasGameServices())
    Clients::GameServices().UnlockAchievement(GPGSIds::achievement_find_easter_egg);
  WorldSounds::PlayRandomFromGroup(kEasterEggGroup);
  clickedTimes_ = 0;
}

void BallController::FindScoreCounter() { score_ = GetEngine().FindObjectOfType<ScoreCounter>(); }

void BallController::IncreaseScore() {
  if (ScoreCounter* score = score_.Get()) score->IncreaseScore(true);
}

void BallController::IncreaseComboScore() {
  if (ScoreCounter* score = score_.Get()) score->IncreaseComboScore();
}

void BallController::EndCombo() {
  if (ScoreCounter* score = score_.Get()) score->EndCombo();
}

}  // namespace dropshaft
