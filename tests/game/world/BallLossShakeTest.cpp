/*
 * Checks that losing the ball shakes the camera's picture without disturbing its scroll. The
 * fixture hangs the view under the rig and gives the rig a BallLossShake that points at a disabled
 * shake. ScrollFrame stands in for the scrolling camera: it moves the rig, runs a frame and
 * returns how far the view sits from the rig. The test destroys the ball and follows that distance
 * up and back to zero, twice.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/world/BallController.h"
#include "game/world/BallLossShake.h"
#include "game/world/CameraShake.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"
#include "WorldFixture.h"

namespace {
using dropshaft::BallLossShake;
using dropshaft::CameraShake;
using testing_support::TestWorld;

// Without gravity the ball stays where it is put, so the test's own Destroy decides when it is
// lost.
void Ball(engine::Entity& b) {
  b.AddComponent<engine::Rigidbody2D>(engine::Rigidbody2DDef{.gravityScale = 0.0f});
  b.AddComponent<engine::CircleCollider2D>(0.2f);
  b.AddComponent<dropshaft::BallController>();
}

// The game's camera rig: the scrolling camera, the view under it and the
// shake, switched off until a loss.
class BallLossShakeTest : public ::testing::Test {
 protected:
  BallLossShakeTest() {
    Velmora::Singletons::Clear();
    engine::Engine& e = world.Engine();
    rig = &e.CreateEntity("Main Camera");
    view = &e.CreateEntity("Camera View");
    view->GetTransform().SetParent(rig->Id(), false);
    engine::Entity& shakeEntity = e.CreateEntity("Camera Shake");
    shakeEntity.GetTransform().SetParent(rig->Id(), false);
    shakeEntity.SetActive(false);
    shake = &shakeEntity.AddComponent<CameraShake>();
    shake->camTransform = view;
    loss = &rig->AddComponent<BallLossShake>();
    loss->shake = shake;
    loss->duration = 0.25f;
    loss->amount = 0.2f;
    loss->amountDecrease = 0.01f;
    ball = e.Instantiate(Ball, {0, 0, 0}).Id();
  }
  // This body runs before the members are destroyed, so the singletons are cleared while the world
  // still exists.
  ~BallLossShakeTest() override { Velmora::Singletons::Clear(); }

  // One frame with the rig scrolled down a little, as the camera does.
  float ScrollFrame() {
    rig->GetTransform().SetPosition(rig->GetTransform().Position() + engine::Vector3{0, -0.05f, 0});
    world.RunFrames(1);
    // The local position leaves out the rig's scroll, so a result of 0 means the view sits exactly
    // on the rig.
    const engine::Vector3 offset = view->GetTransform().LocalPosition();
    return std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
  }

  world_test::Prefs prefs;
  TestWorld world;
  engine::Entity* rig = nullptr;
  engine::Entity* view = nullptr;
  CameraShake* shake = nullptr;
  BallLossShake* loss = nullptr;
  engine::EntityId ball;
};

TEST_F(BallLossShakeTest, ALostBallShakesTheViewBrieflyWhileTheCameraScrollsOn) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ScrollFrame(), 0.0f) << "no shake while the ball plays";
  world.Engine().Destroy(ball);

  // The peak over ten frames is kept because the offset of a single frame may be small.
  float largest = 0.0f;
  for (int i = 0; i < 10; ++i) {
    const float before = rig->GetTransform().Position().y;
    const float offset = ScrollFrame();
    largest = std::max(largest, offset);
    EXPECT_LE(offset, 0.2f + 1e-5f);
    EXPECT_FLOAT_EQ(rig->GetTransform().Position().y, before - 0.05f) << "the scroll goes on under the shake";
  }
  EXPECT_GT(largest, 0.02f) << "the view shook";
  for (int i = 0; i < 20; ++i) ScrollFrame();
  EXPECT_EQ(ScrollFrame(), 0.0f) << "and came back to rest on its camera";

  // The next ball's loss shakes again: every loss re-arms the shake.
  ball = world.Engine().Instantiate(Ball, {0, 0, 0}).Id();
  // RunFrames leaves the rig still, and the new ball lives for two frames before it is lost.
  world.RunFrames(2);
  world.Engine().Destroy(ball);
  largest = 0.0f;
  for (int i = 0; i < 10; ++i) largest = std::max(largest, ScrollFrame());
  EXPECT_GT(largest, 0.02f);
}

}  // namespace
