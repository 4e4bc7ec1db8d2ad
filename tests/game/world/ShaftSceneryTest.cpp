#include "game/world/ShaftScenery.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../flow/GameSceneFixture.h"
#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/DepthMarker.h"
#include "game/world/InGameCameraController.h"
#include "game/world/ShaftDepth.h"

namespace dropshaft {
namespace {

// The scenery in the game scene as built, with the camera taken straight
// to a depth (the scroll carries on from there).
class ShaftSceneryTest : public testing_game::GameSceneFixture {
 protected:
  void GoTo(float y) {
    E().FindObjectOfType<InGameCameraController>()->GetEntity().GetTransform().SetPosition({0.0f, y, 0.0f});
    world.RunFrames(2);
  }
  ShaftScenery& Scenery() { return *E().FindObjectOfType<ShaftScenery>(); }
  const engine::Text& Label() { return *E().FindObjectOfType<DepthMarker>()->label; }
  // Enabled sprites drawn under the platforms, all inside the view.
  int MotesInView() {
    const engine::Camera& camera = *engine::Camera::MainOf(E());
    const engine::Vector3 c = camera.GetEntity().GetTransform().Position();
    const float h = camera.orthographicSize;
    const float w = h * camera.Aspect();
    int n = 0;
    for (const auto* sprite : E().FindObjectsOfType<engine::SpriteRenderer>()) {
      if (sprite->GetEntity().Name() != "Mote" || !sprite->Enabled()) continue;
      const engine::Vector3 p = sprite->GetEntity().GetTransform().Position();
      EXPECT_LE(std::abs(p.x - c.x), w + 1e-3f);
      EXPECT_LE(std::abs(p.y - c.y), h + 1e-3f);
      EXPECT_LT(sprite->SortingOrder(), 0) << "behind the platforms";
      ++n;
    }
    return n;
  }
};

TEST_F(ShaftSceneryTest, EachDepthBandBringsMoreMotesAndEachBandsTopIsMarked) {
  Boot();
  EXPECT_EQ(MotesInView(), 0) << "the first stretch stays plain";
  EXPECT_FALSE(Label().GetEntity().ActiveInHierarchy());

  GoTo(-ShaftDepth::kBandDepth);  // the top of the second band, in the middle of the view
  EXPECT_EQ(MotesInView(), ShaftScenery::MotesInBand(1));
  EXPECT_TRUE(Label().GetEntity().ActiveInHierarchy());
  EXPECT_EQ(Label().text, "50 M");

  GoTo(-2.0f * ShaftDepth::kBandDepth - 20.0f);  // deep in the third band: no line in view
  EXPECT_EQ(MotesInView(), ShaftScenery::MotesInBand(2));
  EXPECT_GT(ShaftScenery::MotesInBand(2), ShaftScenery::MotesInBand(1));
  EXPECT_FALSE(Label().GetEntity().ActiveInHierarchy());

  // The motes drift up the view as the camera goes down, slower than the rows.
  engine::SpriteRenderer* mote = nullptr;
  for (auto* sprite : E().FindObjectsOfType<engine::SpriteRenderer>())
    if (sprite->GetEntity().Name() == "Mote" && sprite->Enabled()) mote = sprite;
  ASSERT_NE(mote, nullptr);
  const float before = mote->GetEntity().GetTransform().Position().y + 2.0f * ShaftDepth::kBandDepth + 20.0f;
  GoTo(-2.0f * ShaftDepth::kBandDepth - 20.4f);
  const float after = mote->GetEntity().GetTransform().Position().y + 2.0f * ShaftDepth::kBandDepth + 20.4f;
  EXPECT_GT(after, before) << "up the view";
  EXPECT_LT(after - before, 0.4f) << "by less than the rows move";
}

TEST_F(ShaftSceneryTest, LessMotionHasNoMotes) {
  Comfort::SetReducedMotion(true);
  Boot();
  GoTo(-3.0f * ShaftDepth::kBandDepth - 10.0f);
  EXPECT_EQ(MotesInView(), 0);
  EXPECT_EQ(Scenery().VisibleMotes(), 0);
}

TEST(DepthMarker, MarksTheNearestBandTop) {
  const std::pair<float, int> cases[] = {{0.0f, 0}, {20.0f, 0}, {26.0f, 50}, {50.0f, 50}, {74.0f, 50}, {76.0f, 100}};
  for (auto [depth, mark] : cases) EXPECT_EQ(DepthMarker::MarkNear(depth), mark) << depth;
}

}  // namespace
}  // namespace dropshaft
