#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(&engine) { engine.AddHook(this, HookPlace::Animation); }

AnimationSystem::~AnimationSystem() { engine_->RemoveHook(this); }

void AnimationSystem::Animate(Engine& engine) {
  const FrameClock& clock = engine.Clock();
  // The frame's times as an advance takes them: finite, and never negative.
  auto frameTime = [](float t) { return std::isfinite(t) ? std::max(t, 0.0f) : 0.0f; };
  const float scaledTime = frameTime(clock.deltaTime);
  const float unscaledTime = frameTime(clock.unscaledDeltaTime);
  // The animators on active entities change only when the engine's lookups do.
  if (animatorsFoundAt_ != engine.LookupVersion()) {
    engine.FindObjectsOfType(animators_);
    animatorsFoundAt_ = engine.LookupVersion();
  }
  std::vector<const AnimationEvent*>& fired = fired_;
  for (Animator* animator : animators_) {
    if (!animator->IsActiveAndEnabled()) continue;
    const float deltaTime = animator->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledTime : scaledTime;
    // A frame with nothing to set, take or fire.
    if (animator->StandStill(deltaTime)) continue;
    // The events' description stays alive even if one of them installs another controller.
    const Animator::Turn turn(*animator);
    fired.clear();
    animator->Advance(deltaTime, fired);
    for (const AnimationEvent* event : fired) {
      if (!animator->IsActiveAndEnabled() || !animator->fireEvents) break;
      if (!event->callback) continue;
      try {
        event->callback();
      } catch (const std::exception& ex) {
        Log::Error(fmt::format("An animation event of \"{}\" failed: {}", animator->GetEntity().Name(), ex.what()));
      } catch (...) {
        Log::Error(fmt::format("An animation event of \"{}\" failed.", animator->GetEntity().Name()));
      }
    }
  }
}

}  // namespace engine
