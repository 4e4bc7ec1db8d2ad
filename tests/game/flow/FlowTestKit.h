#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/clients/Clients.h"
#include "game/clients/ClientsPump.h"
#include "game/flow/RunResult.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"
#include "game/run/ProcessState.h"
#include "services/testing/FakeGameServices.h"
#include "services/testing/FakeRewardedAds.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"

namespace flow_test {

// Everything a flow component reaches besides its scene: a headless world
// with animators running and the client doubles pumped every frame, an
// in-memory preference store, and the process-wide stores and registry
// emptied before and after.
struct FlowEnvironment {
  explicit FlowEnvironment(testing_support::TestWorld::Options screen = {}) : world(screen) { Reset(); }
  ~FlowEnvironment() { Reset(); }
  FlowEnvironment(const FlowEnvironment&) = delete;
  FlowEnvironment& operator=(const FlowEnvironment&) = delete;

  static void Reset() {
    dropshaft::ResetProcessState();
  }

  engine::PrefsStore prefs;
  engine::ScopedPlayerPrefs prefsScope{prefs};
  services::FakeGameServices services;
  services::FakeRewardedAds ads;
  dropshaft::ScopedClients clients{&services, &ads};
  testing_support::TestWorld world;
  engine::AnimationSystem animation{world.Engine()};
  dropshaft::ClientsPump pump{world.Engine()};

  engine::Engine& Engine() { return world.Engine(); }
  void Frame(int count = 1) { world.RunFrames(count); }
};

inline std::shared_ptr<const engine::AnimatorController> Share(engine::AnimatorController c) {
  return std::make_shared<const engine::AnimatorController>(std::move(c));
}

// A screen fade: "FadeOut" leads through a short fade into "FadeOutCompleted".
inline std::shared_ptr<const engine::AnimatorController> FadeController(float seconds = 0.1f) {
  engine::AnimatorController c;
  c.AddState("Clear").AddState("Fading", engine::AnimationClip{.duration = seconds}).AddState("FadeOutCompleted");
  c.OnTrigger("Clear", "FadeOut", "Fading").OnEnd("Fading", "FadeOutCompleted");
  return Share(std::move(c));
}

// A continue offer: "Show" opens it, it runs `seconds` to "Expired"; "Hide" closes it.
inline std::shared_ptr<const engine::AnimatorController> ContinueController(float seconds = 2.0f) {
  engine::AnimatorController c;
  c.AddState("Hidden").AddState("Offer", engine::AnimationClip{.duration = seconds}).AddState("Expired");
  c.OnTrigger("Hidden", "Show", "Offer").OnEnd("Offer", "Expired").OnTrigger("Offer", "Hide", "Hidden");
  return Share(std::move(c));
}

// A text's animations: "Pop" from rest into a long "Popped", "FadeOut" from anywhere.
inline std::shared_ptr<const engine::AnimatorController> TextController() {
  engine::AnimatorController c;
  c.AddState("Idle").AddState("Popped", engine::AnimationClip{.duration = 100.0f}).AddState("Faded");
  c.OnTrigger("Idle", "Pop", "Popped").FromAnyState("FadeOut", "Faded");
  return Share(std::move(c));
}

inline engine::Animator& AddAnimator(engine::Entity& entity, std::shared_ptr<const engine::AnimatorController> c,
                                     engine::AnimatorUpdateMode mode = engine::AnimatorUpdateMode::Normal) {
  auto& animator = entity.AddComponent<engine::Animator>();
  animator.updateMode = mode;
  animator.SetController(std::move(c));
  return animator;
}

inline engine::Animator& MakeAnimator(engine::Engine& engine, const std::string& name,
                                      std::shared_ptr<const engine::AnimatorController> c,
                                      engine::AnimatorUpdateMode mode = engine::AnimatorUpdateMode::Normal) {
  return AddAnimator(engine.CreateEntity(name), std::move(c), mode);
}

inline engine::Text& MakeText(engine::Engine& engine, const std::string& name, const std::string& text,
                              engine::EntityId parent = {}) {
  engine::Entity& e = engine.CreateEntity(name);
  if (!parent.IsNone()) e.GetTransform().SetParent(parent, false);
  auto& t = e.AddComponent<engine::Text>();
  t.text = text;
  return t;
}

// A button with an image and, when given, a caption child.
inline engine::Button& MakeButton(engine::Engine& engine, const std::string& name, const std::string& caption = {}) {
  engine::Entity& e = engine.CreateEntity(name);
  e.AddComponent<engine::UiImage>();
  auto& button = e.AddComponent<engine::Button>();
  if (!caption.empty()) MakeText(engine, name + " Caption", caption, e.Id());
  return button;
}

}  // namespace flow_test
