/*
 * Steps a ColorfulPlatformController through exact frame counts and reads the sprite's colour in
 * between. The fixture puts a sprite and the controller on one entity and hands back the
 * controller, so a test can compare what is drawn with what NextColor and InTransition report.
 * Frames pass only in RunFrames, which lets hold and fade lengths be checked to the frame. The
 * palette cases build a world each, because each needs an empty log and a fresh controller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/ColorfulPlatformController.h"
#include "support/TestWorld.h"

namespace {
using dropshaft::ColorfulPlatformController;
using engine::Color;
using engine::LogLevel;
using testing_support::TestWorld;

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};
const std::string kNoOtherColour =
    "ColorfulPlatformController has no other palette colour to fade to; it keeps its colour.";

class ColorfulPlatformTest : public ::testing::Test {
 protected:
  // 1/64 s frames: a 2 s hold is 128 frames, and fade steps add up exactly.
  explicit ColorfulPlatformTest(float frame = 1.0f / 64) : world(TestWorld::Options{.frameTime = frame}) {
    engine::Random::InitState(11);
  }
  // Palette and speed are written after AddComponent, so call this before the first RunFrames for
  // the controller to start with them. It also sets sprite, which Now() dereferences.
  ColorfulPlatformController& Make(Color start, std::vector<Color> palette, float speed) {
    engine::Entity& e = world.Engine().CreateEntity("Decor");
    engine::SpriteRendererDef def;
    def.color = start;
    sprite = &e.AddComponent<engine::SpriteRenderer>(def);
    auto& c = e.AddComponent<ColorfulPlatformController>();
    c.colors = std::move(palette);
    c.speedMultiplier = speed;
    return c;
  }
  Color Now() const { return sprite->GetColor(); }

  TestWorld world;
  engine::SpriteRenderer* sprite = nullptr;
};

TEST_F(ColorfulPlatformTest, HoldsTwoSecondsFadesForTwoAndEndsOnTheChosenColour) {
  auto& c = Make(kRed, {kRed, kGreen, kBlue}, 0.5f);
  // One frame starts the controller, so that frame 0 of the first cycle is the first frame of its
  // hold.
  world.RunFrames(1);
  for (int cycle = 0; cycle < 6; ++cycle) {
    const Color held = Now();
    const Color target = c.NextColor();
    EXPECT_NE(target, held) << "the next colour always differs, cycle " << cycle;
    // The hold: the delayed call fires in the routine phase of frame 128 of
    // the cycle, and the fade steps from the next frame's update on.
    for (int f = 0; f < 128; ++f) {
      ASSERT_EQ(Now(), held) << "cycle " << cycle << " frame " << f;
      world.RunFrames(1);
    }
    EXPECT_TRUE(c.InTransition());
    world.RunFrames(64);
    const Color half = Color::Lerp(held, target, 0.5f);
    EXPECT_EQ(Now(), half) << "half way after one second, cycle " << cycle;
    // 64 + 63 steps of 0.5 / 64 reach 127/128, one short of the end; the next frame makes it
    // exactly 1.
    world.RunFrames(63);
    EXPECT_TRUE(c.InTransition());
    world.RunFrames(1);
    EXPECT_FALSE(c.InTransition()) << "a fade of 0.5 per second takes two seconds";
    EXPECT_EQ(Now(), target) << "cycle " << cycle;
  }
  EXPECT_TRUE(world.Log().Lines().empty());
}

class CoarseFrames : public ColorfulPlatformTest {
 protected:
  CoarseFrames() : ColorfulPlatformTest(1.0f / 16) {}
};

TEST_F(CoarseFrames, AStepPastTheEndFinishesTheFadeAtItsTarget) {
  auto& c = Make(kRed, {kRed, kBlue}, 10.0f);  // a fade of 0.1 s: 0.625 per frame
  world.RunFrames(1 + 32);                       // start, then the two-second hold
  ASSERT_TRUE(c.InTransition());
  world.RunFrames(1);
  EXPECT_EQ(Now(), Color::Lerp(kRed, kBlue, 0.625f));
  // The second step brings t to 1.25, past the end.
  world.RunFrames(1);
  EXPECT_FALSE(c.InTransition());
  EXPECT_EQ(Now(), kBlue) << "t is clamped to 1 for the mix";
  EXPECT_EQ(c.NextColor(), kRed) << "the only other colour";
}

TEST_F(ColorfulPlatformTest, APaletteWithNothingElseKeepsTheColourAndNeverSpins) {
  const struct {
    const char* name;
    Color start;
    std::vector<Color> palette;
    Color final;
    int fades;
  } cases[] = {
      {"only the sprite's own colour", kRed, {kRed, kRed}, kRed, 0},
      {"an empty palette", kRed, {}, kRed, 0},
      {"one other colour, then nothing else", kRed, {kGreen}, kGreen, 1},
  };
  for (const auto& k : cases) {
    TestWorld w(TestWorld::Options{.frameTime = 1.0f / 64});
    engine::Entity& e = w.Engine().CreateEntity("Decor");
    engine::SpriteRendererDef def;
    def.color = k.start;
    auto& s = e.AddComponent<engine::SpriteRenderer>(def);
    auto& c = e.AddComponent<ColorfulPlatformController>();
    c.colors = k.palette;
    int fades = 0;
    bool wasFading = false;
    // 768 frames, or twelve seconds, leave room for several two-second holds, so a repeated
    // warning or an extra fade would show up below.
    for (int f = 0; f < 64 * 12; ++f) {
      w.RunFrames(1);
      // Counts the frame in which a fade begins; wasFading keeps a fade that lasts many frames
      // from being counted again.
      if (c.InTransition() && !wasFading) ++fades;
      wasFading = c.InTransition();
    }
    EXPECT_EQ(fades, k.fades) << k.name;
    EXPECT_EQ(s.GetColor(), k.final) << k.name;
    // The whole list is compared, so one warning is required and a second would fail.
    EXPECT_EQ(w.Log().Texts(LogLevel::Warning), std::vector<std::string>{kNoOtherColour}) << k.name;
  }
}

}  // namespace
