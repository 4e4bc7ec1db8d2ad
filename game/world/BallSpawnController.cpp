#include "game/world/BallSpawnController.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "game/identity/SceneIndex.h"
#include "game/world/BallController.h"
#include "game/world/WorldSounds.h"
#include "toolkit/extensions/Vector3Exts.h"

namespace dropshaft {
namespace {
constexpr int kSpawnSound = 0;
}  // namespace

void BallSpawnController::Start() { StartRoutine(Spawn()); }

engine::Routine BallSpawnController::Spawn() {
  engine::Engine& e = GetEngine();
  engine::Transform& transform = GetEntity().GetTransform();

  WorldSounds::Play(kSpawnSound);
  engine::Vector3 scale = transform.LocalScale();
  transform.SetLocalScale({0.0f, 0.0f, scale.z});

  // The template is a builder, not an object to read, so its duration is
  // read from the instance made from it, before any frame has run it.
  engine::Ref<engine::Entity> effect(&e.Instantiate(ballSpawnEffect, transform.Position(), "Ball Spawn Effect"));
  if (const auto* particles = effect->GetComponent<engine::ParticleSystem>()) {
    duration_ = particles->Duration();
  } else {
    // Not an effect that will ever end: the ball comes without waiting for it.
    engine::Log::Error("The ball spawn effect has no particle system; the ball comes without growing.");
    e.Destroy(effect.Id());
    effect = nullptr;
  }

  float t = 0.0f;
  do {
    const float s = maxScale * std::clamp(t, 0.0f, 1.0f);
    scale = transform.LocalScale();
    transform.SetLocalScale(Velmora::Vector3Exts::SetY(Velmora::Vector3Exts::SetX(scale, s), s));
    co_await engine::NextFrame{};
    // A duration of 0 or less ends the growth after its first frame.
    t = duration_ > 0.0f ? t + GetEngine().Clock().deltaTime / duration_ : 1.0f;
  } while (t < 1.0f);

  while (effect) co_await engine::NextFrame{};

  engine::Entity& ball = e.Instantiate(ballTemplate, transform.Position(), "Ball");
  if (e.ActiveSceneIndex() == SceneIndex::Game) {
    if (auto* controller = ball.GetComponent<BallController>()) {
      controller->SetInGame(true);
    } else {
      engine::Log::Error("The ball template has no BallController; the ball cannot play.");
    }
  }
  e.Destroy(Id());
}

}  // namespace dropshaft
