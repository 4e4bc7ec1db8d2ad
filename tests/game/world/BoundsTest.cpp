/*
 * Pins down the edges that BoundsController builds around an orthographic camera: where they lie,
 * which tags and trigger flags they carry, and that they follow the camera. The fixture builds a
 * tagged camera at y = -20 and runs one frame before each test reads the edges. A last test drops
 * a real physics ball and records the name of the trigger it enters.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/world/BoundsController.h"
#include "support/TestWorld.h"

namespace {
using testing_support::TestWorld;

struct Bounds : ::testing::Test {
  // The view is 5 units high either side of the camera, and 5 * 900 / 1600 = 2.8125 wide either
  // side, which gives the expected numbers below.
  Bounds() : world(TestWorld::Options{.frameTime = 0.016f, .screenWidth = 900, .screenHeight = 1600}) {
    camera = &world.Engine().CreateEntity("Main Camera");
    camera->SetTag("MainCamera");
    camera->GetTransform().SetPosition({0, -20, 0});
    camera->AddComponent<engine::Camera>().orthographicSize = 5;
    bounds = &camera->AddComponent<dropshaft::BoundsController>();
    world.RunFrames(1);
  }
  TestWorld world;
  engine::Entity* camera;
  dropshaft::BoundsController* bounds;
};

TEST_F(Bounds, FourNamedEdgesSpanTheView) {
  auto left = bounds->LeftEdge(), top = bounds->TopEdge(), bottom = bounds->BottomEdge();
  ASSERT_TRUE(left && top && bottom && bounds->RightEdge());
  EXPECT_EQ(left->Name(), "LeftEdge");
  EXPECT_EQ(left->GetTransform().Position(), (engine::Vector3{-2.8125f, -20, 0}));
  // Points are relative to the edge's own entity: at y = -20, the pair -5 and 5 spans -25 to -15,
  // the full height of the view.
  EXPECT_EQ(left->GetComponent<engine::EdgeCollider2D>()->Points(),
            (std::vector<engine::Vector2>{{0, -5}, {0, 5}}));
  EXPECT_FALSE(left->GetComponent<engine::EdgeCollider2D>()->IsTrigger());
  EXPECT_EQ(top->Name(), "TopEdge");
  EXPECT_EQ(top->GetTransform().Position(), (engine::Vector3{0, -15, 0}));
  EXPECT_EQ(top->GetComponent<engine::EdgeCollider2D>()->Points(),
            (std::vector<engine::Vector2>{{-2.8125f, 0}, {2.8125f, 0}}));
  EXPECT_TRUE(top->GetComponent<engine::EdgeCollider2D>()->IsTrigger());
  EXPECT_EQ(top->Tag(), "KillerEdge");
  EXPECT_EQ(top->Layer(), 8);
  EXPECT_EQ(bottom->GetTransform().Position(), (engine::Vector3{0, -25, 0}));
  EXPECT_EQ(bounds->RightEdge()->Tag(), "Untagged");
}

// No frame runs between the move and the checks, so the edges have to follow at once and not in a
// later update.
TEST_F(Bounds, EdgesRideOnTheCamera) {
  camera->GetTransform().SetPosition({0, -23, 0});
  EXPECT_EQ(bounds->LeftEdge()->GetTransform().Position(), (engine::Vector3{-2.8125f, -23, 0}));
  EXPECT_EQ(bounds->TopEdge()->GetTransform().Position(), (engine::Vector3{0, -18, 0}));
  EXPECT_EQ(bounds->BottomEdge()->GetTransform().Position(), (engine::Vector3{0, -28, 0}));
}

struct TriggerSeen : engine::Component {
  std::string trigger;
  void OnTriggerEnter2D(engine::Collider2D& c) override { trigger = c.GetEntity().Name(); }
};

// The ball starts 3 units above the bottom edge and has 90 * 0.016 = 1.44 s to reach it. A later
// trigger would overwrite the recorded name.
TEST_F(Bounds, ABallFallingOutOfTheViewMeetsTheBottomTrigger) {
  auto& ball = world.Engine().Instantiate(
      [](engine::Entity& b) {
        b.AddComponent<engine::Rigidbody2D>();
        b.AddComponent<engine::CircleCollider2D>(0.2f);
        b.AddComponent<TriggerSeen>();
      },
      {0, -22, 0});
  world.RunFrames(90);
  EXPECT_EQ(ball.GetComponent<TriggerSeen>()->trigger, "BottomEdge");
}

}  // namespace
