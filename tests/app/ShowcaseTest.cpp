/*
 * Boots the scene at BootSceneIndex in a test world and checks that it answers both pointer and
 * keyboard. One test taps the button through the world's own input, then reads the label and a
 * ball's position back from the engine. The other swaps in the SDL input backend and follows a key
 * from SDL's queue to the quit request.
 */
#include "app/showcase/ShowcaseScene.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "app/Scenes.h"
#include "engine/app/Application.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace {

using testing_support::TestWorld;

TEST(Showcase, TheButtonCountsClicksAndTheBallsMove) {
  TestWorld world;
  engine::UiSystem ui(world.Engine());
  dropshaft::RegisterScenes(world.Engine());
  world.Engine().BootScene(dropshaft::BootSceneIndex);
  world.RunFrames(1);

  auto* label = world.Engine().FindByName("Click Label")->GetComponent<engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Click me");
  // The button's centre: 110 pixels above the bottom edge, in the middle.
  for (int i = 0; i < 2; ++i) {
    world.Input().Tap({270.0f, 110.0f});
    world.RunFrames(3);
  }
  EXPECT_EQ(label->text, "Clicked 2 times");

  auto* ball = world.Engine().FindByName("Ball 0")->GetComponent<engine::Rigidbody2D>();
  // A copy, so the later position is compared with where the ball stood 30 frames earlier.
  const engine::Vector2 before = ball->Position();
  world.RunFrames(30);
  EXPECT_NE(ball->Position(), before);
}

// What a player's Escape key does in a window, from the SDL event on.
TEST(Showcase, EscapeFromTheKeyboardQuits) {
  TestWorld world;
  SDL_SetMainReady();
  world.Engine().SetInputBackend(std::make_unique<engine::SdlInputBackend>());
  // Events left in SDL's queue would be read as input too, and a stale Escape could request the
  // quit before the test pushes its own.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  dropshaft::RegisterScenes(world.Engine());
  world.Engine().BootScene(dropshaft::BootSceneIndex);
  world.RunFrames(2);
  EXPECT_FALSE(world.Engine().App().QuitRequested());

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  world.RunFrames(1);
  EXPECT_TRUE(world.Engine().App().QuitRequested());
}

}  // namespace
