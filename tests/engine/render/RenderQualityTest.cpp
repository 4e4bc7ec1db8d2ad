#include <gtest/gtest.h>

#include <algorithm>

#include "engine/application/Application.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "support/RenderScene.h"
#include "support/RecordingPainter.h"

namespace render_test {
namespace {
using engine::Color;
using engine::RenderQuality;
using engine::SpriteShape;

struct LevelCase {
  const char* name;
  int index;  // the application's quality level
  RenderQuality quality;
  bool smoothEdges, gradient, glow, trail;
  int particlesDrawn;  // of 10
};

// A small scene with one of everything the levels change, on a black
// background: a plain disc, a glowing ball, a streak left by a moving
// entity, and the camera's background gradient towards blue.
class QualityLevels : public RenderScene, public ::testing::WithParamInterface<LevelCase> {
 protected:
  QualityLevels() {
    E().Find(camera)->GetComponent<engine::Camera>()->backgroundBottomColor = {0.0f, 0.0f, 1.0f, 0.5f};
    // Centred half a pixel off the grid: the pixel (222, 191) straddles
    // its right edge, half inside.
    Sprite("Disc", {-1.0f + 0.5f / kPixelsPerUnit, 3.0f, 0.0f},
           {.shape = SpriteShape::Circle, .color = {1, 1, 1, 1}, .size = {1.0f, 1.0f}});
    Sprite("Ball", {0.0f, 1.0f, 0.0f},
           {.shape = SpriteShape::Circle, .color = {1, 1, 1, 1}, .size = {1.0f, 1.0f},
            .glowColor = {1, 1, 1, 0.6f}, .glowSize = 3.0f});
    mover = &E().CreateEntity("Mover");
    mover->AddComponent<engine::TrailRenderer>(
        engine::TrailRendererDef{.time = 1.0f, .startWidth = 0.5f, .endWidth = 0.5f, .color = {1, 1, 1, 0.9f}});
  }

  engine::Entity* mover = nullptr;
};

TEST_P(QualityLevels, EachLevelChangesWhatThePaintersDraw) {
  const LevelCase& c = GetParam();
  E().App().SetQualityLevel(c.index);
  ASSERT_EQ(render.Quality(), c.quality) << "the application's level reaches the renderer at once";

  // The mover sweeps from x = -2 to 2 at y = -2, one unit a frame.
  for (int x = -2; x <= 2; ++x) {
    mover->GetTransform().SetPosition({static_cast<float>(x), -2.0f, 0.0f});
    world.RunFrames(1);
  }

  const float edge = At(222, 191).r;
  if (c.smoothEdges) {
    EXPECT_GT(edge, 0.3f) << c.name << ": the edge pixel is partly covered";
    EXPECT_LT(edge, 0.7f) << c.name;
  } else {
    EXPECT_LT(edge, 0.02f) << c.name << ": a pixel whose centre lies outside stays background";
  }
  const float topBlue = At(270, 4).b, bottomBlue = At(270, 955).b;
  EXPECT_EQ(bottomBlue > topBlue + 0.2f, c.gradient) << c.name << ": top " << topBlue << ", bottom " << bottomBlue;
  // Beside the ball, half a radius out from its rim.
  EXPECT_EQ(At(270 + 72, 384).r > 0.05f, c.glow) << c.name;
  // Where the mover passed at x = 0.5.
  EXPECT_EQ(At(318, 672).r > 0.05f, c.trail) << c.name;

  // Particles, counted from a recording of what is drawn.
  testing_support::TestWorld counting;
  testing_support::RecordingPainter recorder;
  engine::RenderSystem countingRender(counting.Engine(), recorder);
  counting.Engine().App().SetQualityLevel(c.index);
  engine::Entity& cam = counting.Engine().CreateEntity("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<engine::Camera>();
  counting.Engine().CreateEntity("Sparks").AddComponent<engine::ParticleSystem>(engine::ParticleSystemDef{
      .duration = 10.0f, .startSpeed = 0.5f, .startLifetime = 10.0f, .bursts = {{0.0f, 10}}});
  counting.RunFrames(2);
  const auto circles = std::count_if(recorder.calls.begin(), recorder.calls.end(), [](const auto& call) {
    return call.kind == testing_support::RecordingPainter::Kind::Circle;
  });
  EXPECT_EQ(circles, 2 * c.particlesDrawn) << c.name << " (two frames)";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, QualityLevels,
    ::testing::Values(LevelCase{"low", 0, RenderQuality::Low, false, false, false, false, 5},
                      LevelCase{"medium", 1, RenderQuality::Medium, true, false, false, false, 10},
                      LevelCase{"high", 2, RenderQuality::High, true, true, true, true, 10}),
    [](const ::testing::TestParamInfo<LevelCase>& level) { return std::string(level.param.name); });

TEST(RenderQuality, TheRendererLeavesTheApplicationsHandlerWhenItGoes) {
  testing_support::TestWorld world;
  testing_support::RecordingPainter recorder;
  {
    engine::RenderSystem render(world.Engine(), recorder);
    world.Engine().App().SetQualityLevel(0);
    EXPECT_EQ(render.Quality(), RenderQuality::Low);
  }
  world.Engine().App().SetQualityLevel(2);  // nobody to tell: must not reach the gone renderer
  EXPECT_EQ(world.Engine().App().QualityLevel(), 2);
}

}  // namespace
}  // namespace render_test

namespace {

// At High, a trail is one ribbon painted once per pixel: its brightness
// along the path follows the fade alone (no beads where the remembered
// points lie close together), and its sides are straight, not scalloped.
class TrailRibbon : public render_test::RenderScene {};

TEST_F(TrailRibbon, IsPaintedOnceAlongItsPathWithStraightSides) {
  E().App().SetQualityLevel(2);
  engine::Entity& mover = E().CreateEntity("Mover");
  mover.AddComponent<engine::TrailRenderer>(
      engine::TrailRendererDef{.time = 1.0f, .startWidth = 0.5f, .endWidth = 0.5f, .color = {1, 1, 1, 0.3f}});
  // Sweeps from x = -2 to 2 at y = -4 (pixel row 864), a tenth of a unit
  // (9.6 pixels, a fifth of the width) a frame.
  for (int i = 0; i <= 40; ++i) {
    mover.GetTransform().SetPosition({-2.0f + 0.1f * static_cast<float>(i), -4.0f, 0.0f});
    world.RunFrames(1);
  }
  const float ground = At(270, 700).r;
  float previous = 0.0f;
  // From x = -1.5 (35 frames old: 0.3 x 0.42) to the head at x = 2 (0.3).
  for (int px = 270 - 144; px <= 270 + 190; px += 3) {
    const float r = At(px, 864).r - ground;
    EXPECT_LE(r, 0.3f + 0.02f) << "x " << px << ": painted more than once";
    EXPECT_GE(r, 0.11f) << "x " << px;
    EXPECT_GE(r, previous - 0.01f) << "x " << px << ": brighter towards the head, never in beads";
    previous = r;
    // Half the width (24 pixels) each side: solid 2 pixels inside the
    // edge, clear 2 pixels outside, all along.
    EXPECT_GT(At(px, 864 - 22).r - ground, r * 0.8f) << "x " << px;
    EXPECT_LT(At(px, 864 - 26).r - ground, 0.01f) << "x " << px;
    EXPECT_GT(At(px, 864 + 21).r - ground, r * 0.8f) << "x " << px;
    EXPECT_LT(At(px, 864 + 26).r - ground, 0.01f) << "x " << px;
  }
}

}  // namespace
