/*
 * Checks the in-game camera's scroll, its speed ramp and its eased glide, then the separate camera
 * shake, by counting frames of fixed length. The scroll needs a ball in the world, so the glide
 * tests add none and GoTo alone moves the camera. Expected values follow from the fixture's ramp
 * of speed 1 to 3 over 100 units of depth.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/base/Random.h"
#include "engine/render/Camera.h"
#include "game/world/BallController.h"
#include "game/world/CameraShake.h"
#include "game/world/InGameCameraController.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"

namespace {
using dropshaft::InGameCameraController;
using testing_support::TestWorld;

class CameraControllerTest : public ::testing::Test {
 protected:
  CameraControllerTest() : world(TestWorld::Options{.frameTime = 0.016f, .screenWidth = 900, .screenHeight = 1600}) {
    Velmora::Singletons::Clear();
    auto& cam = world.Engine().CreateEntity("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>().orthographicSize = 5;
    controller = &cam.AddComponent<InGameCameraController>();
    controller->startSpeed = 1.0f;
    controller->maxSpeed = 3.0f;
    controller->maxSpeedDistance = 100.0f;
    camera = &cam;
  }
  ~CameraControllerTest() override { Velmora::Singletons::Clear(); }
  float Y() const { return camera->GetTransform().Position().y; }
  // A bare BallController with no body or collider is enough to start the scroll.
  void AddBall() { world.Engine().CreateEntity("ball").AddComponent<dropshaft::BallController>(); }

  TestWorld world;
  engine::Entity* camera;
  InGameCameraController* controller;
};

TEST_F(CameraControllerTest, StandsStillWithoutABallButKeepsItsViewAndRamp) {
  camera->GetTransform().SetPosition({0, -20, 0});
  world.RunFrames(3);
  EXPECT_FLOAT_EQ(Y(), -20.0f);
  EXPECT_FLOAT_EQ(controller->Viewport().yMax, -15.0f);
  EXPECT_FLOAT_EQ(controller->Viewport().xMin, -2.8125f);
  // Depth 20 of 100 is a fifth of the ramp, so the speed is 1 + 2 * 0.2 = 1.4 even though the
  // camera stands still.
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 1.0f + 2.0f * 0.2f);
  EXPECT_EQ(Velmora::Singletons::Get<InGameCameraController>(), controller);
}

TEST_F(CameraControllerTest, ScrollsWhileABallExistsAndRampsWithDepth) {
  AddBall();
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 1.0f) << "depth 0 gives the start speed";
  EXPECT_FLOAT_EQ(Y(), -0.016f);
  world.RunFrames(1);
  // The speed is worked out before the camera moves, so this frame still uses the depth of 0.016
  // left by the first one.
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 1.0f + 2.0f * 0.016f / 100.0f) << "the depth of the last step";
  camera->GetTransform().SetPosition({0, -150, 0});
  world.RunFrames(2);
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 3.0f) << "past the max distance it is capped";
  // Back above the max distance: the ramp is no longer evaluated.
  camera->GetTransform().SetPosition({0, -10, 0});
  world.RunFrames(2);
  // At depth 10 the ramp would give 1.2, so a speed of 3 shows that the cap is kept once reached.
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 3.0f);
}

TEST_F(CameraControllerTest, GlideEasesAndCallsBackOnceWhenTheDurationIsReached) {
  camera->GetTransform().SetPosition({0, -40, 0});
  int calls = 0;
  // 0.15 / 0.016 is 9.375, so nine frames fall short of the duration and the tenth passes it.
  controller->GoTo(-10.0f, 0.15f, [&] { ++calls; });  // reached in the tenth frame of 0.016 s
  EXPECT_FLOAT_EQ(Y(), -40.0f) << "the first step leaves the camera where it is";
  world.RunFrames(5);
  // GoTo has already taken the step at time 0, so five frames give t = 0.08 / 0.15, about 0.533,
  // and y is about -23.5.
  const float t = 5 * 0.016f / 0.15f;
  EXPECT_NEAR(Y(), -40.0f + 30.0f * (3 * t * t - 2 * t * t * t), 1e-4f) << "a smooth step";
  world.RunFrames(4);
  EXPECT_EQ(calls, 0);
  world.RunFrames(1);
  EXPECT_EQ(calls, 1);
  const float last = Y();
  // The ninth frame has t = 0.96, which eases to about 0.995 and leaves the camera near -10.14;
  // the tenth only calls back.
  const float t9 = 9 * 0.016f / 0.15f;
  EXPECT_NEAR(last, -40.0f + 30.0f * (3 * t9 * t9 - 2 * t9 * t9 * t9), 1e-4f)
      << "the camera keeps the last eased step, just short of the target";
  world.RunFrames(5);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(Y(), last) << "nothing moves it after the callback";
}

// The first step happens inside GoTo at time 0, and the next is already past 0.001 s. The callback
// therefore comes without any movement, and the camera stays at -40 instead of reaching 0.
TEST_F(CameraControllerTest, AGlideOfOneFrameEndsInItsSecondFrame) {
  camera->GetTransform().SetPosition({0, -40, 0});
  int calls = 0;
  controller->GoTo(0.0f, 0.001f, [&] { ++calls; });
  world.RunFrames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(Y(), -40.0f);
}

TEST(CameraShake, ShrinksThenRestsAtTheOriginalPosition) {
  TestWorld world(TestWorld::Options{.frameTime = 1.0f / 60});
  // A fixed seed makes the random offsets the same on each run.
  engine::Random::InitState(3);
  auto& e = world.Engine().CreateEntity("cam");
  e.GetTransform().SetLocalPosition({1, 2, -10});
  auto& shake = e.AddComponent<dropshaft::CameraShake>();
  world.RunFrames(1);
  EXPECT_NE(e.GetTransform().LocalPosition(), (engine::Vector3{1, 2, -10}));
  world.RunFrames(75);  // the radius is gone after 70 frames
  // The shake's time has not been checked as over yet, so a tiny offset is allowed here; the exact
  // position is demanded only after 200 more frames, with the duration at 0.
  EXPECT_LT((e.GetTransform().LocalPosition() - engine::Vector3{1, 2, -10}).Magnitude(), 1e-4f);
  world.RunFrames(200);
  EXPECT_FLOAT_EQ(shake.shakeDuration, 0.0f);
  EXPECT_EQ(e.GetTransform().LocalPosition(), (engine::Vector3{1, 2, -10}));
}

}  // namespace
