/*
 * Checks what a scene change keeps, destroys and builds, and when in the frame it takes effect.
 * Scenes are registered as builder functions under an index, and BootScene starts the first; a
 * Loader then asks for scene 1 from its Update, and the tests look at the engine after the frame.
 * Named reports the names of destroyed entities through g_destroyed while a test has set it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "support/TestWorld.h"

namespace {
using testing_support::TestWorld;

std::vector<std::string>* g_destroyed = nullptr;

struct Named : engine::Component {
  void OnDestroy() override {
    if (g_destroyed != nullptr) g_destroyed->push_back(GetEntity().Name());
  }
};

// What the loader saw right after its request; kept outside the loader,
// which the load itself destroys.
int g_sceneSeenAfterRequest = -1;

struct Loader : engine::Component {
  int loadAtFrame = 2;
  int frames = 0;
  void Update() override {
    // Counts the loader's own Updates; the equality makes it ask only once.
    if (++frames == loadAtFrame) {
      engine::SceneManager::LoadScene(1);
      g_sceneSeenAfterRequest = engine::SceneManager::ActiveSceneIndex();
    }
  }
};

TEST(SceneLoad, KeepsSurvivorsDestroysTheRestAndBuildsTheNewScene) {
  std::vector<std::string> destroyed;
  g_destroyed = &destroyed;
  TestWorld world;
  auto& e = world.Engine();
  e.RegisterScene(0, [](engine::Engine& en) {
    en.CreateEntity("menu-thing").AddComponent<Named>();
    auto& keeper = en.CreateEntity("keeper");
    keeper.AddComponent<Named>();
    en.DontDestroyOnLoad(keeper.Id());
    en.CreateEntity("loader").AddComponent<Loader>();
  });
  e.RegisterScene(1, [](engine::Engine& en) { en.CreateEntity("game-thing").AddComponent<Named>(); });
  e.BootScene(0);
  EXPECT_EQ(e.ActiveSceneIndex(), 0);

  // The loader asks in its second Update, and the new scene must stand by the end of that same
  // frame.
  world.RunFrames(2);
  EXPECT_EQ(e.ActiveSceneIndex(), 1);
  EXPECT_NE(e.FindByName("keeper"), nullptr);
  EXPECT_NE(e.FindByName("game-thing"), nullptr);
  EXPECT_EQ(e.FindByName("menu-thing"), nullptr);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"menu-thing"})) << "the loader has no Named";
  // Reset before the world goes out of scope, so nothing destroyed along with it is recorded.
  g_destroyed = nullptr;
}

TEST(SceneLoad, IsDeferredToTheEndOfTheFrame) {
  TestWorld world;
  auto& e = world.Engine();
  e.RegisterScene(0, [](engine::Engine& en) { en.CreateEntity("loader").AddComponent<Loader>().loadAtFrame = 1; });
  e.RegisterScene(1, [](engine::Engine&) {});
  e.BootScene(0);
  // No scene has index -1, so reading 0 afterwards also proves that the loader ran.
  g_sceneSeenAfterRequest = -1;
  world.RunFrames(1);
  EXPECT_EQ(g_sceneSeenAfterRequest, 0) << "the request itself changes nothing";
  EXPECT_EQ(e.ActiveSceneIndex(), 1);
}

TEST(SceneLoad, UnknownIndexIsOneErrorLineAndTheSceneStays) {
  TestWorld world;
  auto& e = world.Engine();
  e.RegisterScene(0, [](engine::Engine& en) { en.CreateEntity("stay"); });
  e.BootScene(0);
  e.LoadScene(7);
  world.RunFrames(1);
  EXPECT_TRUE(world.Log().Contains(engine::LogLevel::Error, "Scene 7 is not in the build."));
  EXPECT_EQ(e.ActiveSceneIndex(), 0);
}

}  // namespace
