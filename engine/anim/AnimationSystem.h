#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

// Advances every enabled Animator on an active entity in the animation
// phase (phase 6) and then runs the events they passed. Construct it once the
// engine exists; it joins the engine's frame and leaves it when destroyed,
// so it must not outlive the engine.
class AnimationSystem final : public FrameHook {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // Events may destroy entities, deactivate them, set triggers or make new
  // animators: the walk goes over the animators that existed when it began
  // (destruction is deferred, so they stay in memory), skips those that were
  // destroyed or deactivated on the way, and a new animator first advances
  // in the next frame. An animator's events run right after it advanced, and
  // stop as soon as its event firing is switched off or it goes away.
  void Animate(Engine& engine) override;

 private:
  Engine* engine_;
  // The animators on active entities, found again only when the engine's
  // lookups have changed since (Engine::LookupVersion).
  std::vector<class Animator*> animators_;
  std::uint64_t animatorsFoundAt_ = ~std::uint64_t{0};
  std::vector<const struct AnimationEvent*> fired_;
};

}  // namespace engine
