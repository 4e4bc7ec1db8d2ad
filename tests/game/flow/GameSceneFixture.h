#pragma once

// The game scene as the game builds it, headless: animators and the UI
// system running, client doubles, an in-memory preference store, a run
// director that answers as told, and a marker scene for the menu. The
// process-wide stores and the registry are emptied around each test.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/application/Application.h"
#include "engine/core/Entity.h"
#include "engine/input/InputState.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/clients/Clients.h"
#include "game/flow/RunResult.h"
#include "game/profile/Comfort.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"
#include "game/replay/RunDirector.h"
#include "game/run/ProcessState.h"
#include "game/scenes/GameScene.h"
#include "services/testing/FakeGameServices.h"
#include "services/testing/FakeRewardedAds.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"

namespace dropshaft::testing_game {

// Answers what kind of run this is and whether it teaches its steering.
class ToldDirector final : public RunDirector {
 public:
  RunKind CurrentRun() const override { return kind; }
  bool TeachesSteering() const override { return teaches; }
  std::optional<std::string> CurrentRunDate() const override { return date; }
  std::string WatchedPlayer() const override { return player; }
  void StoreDailyScore(int score) override { dailyStored = score; }
  std::string DailyDate() const override { return "2026-12-25"; }
  std::optional<int> DailyBest() override { return std::nullopt; }
  void PlayDailyNext() override {}
  std::optional<int> BestReplayScore() override { return std::nullopt; }
  void WatchBestNext() override {}

  RunKind kind = RunKind::Normal;
  bool teaches = false;
  std::optional<std::string> date;
  std::string player;
  std::optional<int> dailyStored;
};

// Marks the menu scene once it has been built.
class MenuMarker : public engine::Component {};

inline void ForgetProcessState() { ResetProcessState(); }

class GameSceneFixture : public ::testing::Test {
 protected:
  GameSceneFixture() {
    ForgetProcessState();
    world.Engine().App().SetIsEditor(true);  // the keys steer
    world.Engine().RegisterScene(0, [](engine::Engine& e) { e.CreateEntity("Menu").AddComponent<MenuMarker>(); });
    world.Engine().RegisterScene(1, scenes::BuildGameScene);
  }
  ~GameSceneFixture() override {
    world.Engine().NotifyQuit();
    ForgetProcessState();
  }

  engine::Engine& E() { return world.Engine(); }
  void Boot() {
    E().BootScene(1);
    world.RunFrames(30);
  }
  engine::Entity& Named(const std::string& name) {
    engine::Entity* e = E().FindByName(name);
    if (e == nullptr) throw std::runtime_error("no entity named " + name);
    return *e;
  }
  template <typename T>
  T& Get(const std::string& name) {
    T* c = Named(name).GetComponent<T>();
    if (c == nullptr) throw std::runtime_error(name + " lacks the component");
    return *c;
  }
  // Taps the middle of an element's rectangle on the screen, as a player would.
  void Tap(const std::string& name) {
    const engine::RectF r = Get<engine::RectTransform>(name).ScreenRect();
    world.Input().Tap({r.x + r.w * 0.5f, static_cast<float>(E().ScreenHeight()) - (r.y + r.h * 0.5f)});
    world.RunFrames(3);
  }
  void PressEscape() {
    world.Input().PressKey(engine::Key::Escape);
    world.RunFrames(1);
  }
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) { return world.RunUntil(done, maxFrames); }

  engine::PrefsStore prefs;
  engine::ScopedPlayerPrefs prefsScope{prefs};
  services::FakeGameServices services;
  services::FakeRewardedAds ads;
  ScopedClients clients{&services, &ads};
  ToldDirector director;
  ScopedRunDirector useDirector{&director};
  testing_support::TestWorld world;
  engine::AnimationSystem animation{world.Engine()};
  engine::UiSystem ui{world.Engine()};
};

}  // namespace dropshaft::testing_game
