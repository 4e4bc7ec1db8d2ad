/*
 * Checks the view edges and corners that Viewport works out for a camera, against hand-computed
 * numbers and against each other. The tests put a camera into a TestWorld of a chosen screen size
 * and call the Get functions with it. Those also store their answers, which the accessors without
 * a camera read back. The store is static and outlives a test, so it is emptied with ResetCache
 * before its contents are checked.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "support/TestWorld.h"
#include "toolkit/Viewport.h"

namespace {
using testing_support::TestWorld;
using Velmora::Viewport;

// `halfHeight` is half the view's height in world units: 5 gives a view 10 units tall. The camera
// belongs to an entity of `e`, so the reference is for use only while that world lives.
engine::Camera& MakeCamera(engine::Engine& e, engine::Vector3 at, float halfHeight) {
  auto& entity = e.CreateEntity("camera");
  entity.GetTransform().SetPosition(at);
  auto& cam = entity.AddComponent<engine::Camera>();
  cam.orthographicSize = halfHeight;
  return cam;
}

TEST(Viewport, EdgesOfAPortraitCameraBelowTheOrigin) {
  Viewport::ResetCache();
  TestWorld world(TestWorld::Options{.screenWidth = 900, .screenHeight = 1600});  // 9:16
  auto& cam = MakeCamera(world.Engine(), {0, -20, 0}, 5);
  // Half the width is the half height times the aspect ratio, 5 * 900 / 1600 = 2.8125, on either
  // side of the camera's x of 0.
  EXPECT_FLOAT_EQ(Viewport::GetLeftEdgeX(cam), -2.8125f);
  EXPECT_FLOAT_EQ(Viewport::GetRightEdgeX(cam), 2.8125f);
  EXPECT_FLOAT_EQ(Viewport::GetTopEdgeY(cam), -15.0f);
  EXPECT_FLOAT_EQ(Viewport::GetBottomEdgeY(cam), -25.0f);
  const engine::Vector2 size = Viewport::GetViewportSize(cam);
  EXPECT_FLOAT_EQ(size.x, 5.625f);
  EXPECT_FLOAT_EQ(size.y, 10.0f);
  const engine::Vector3 bl = Viewport::GetBottomLeftCorner(cam);
  const engine::Vector3 tr = Viewport::GetTopRightCorner(cam);
  EXPECT_FLOAT_EQ(bl.x, -2.8125f);
  EXPECT_FLOAT_EQ(bl.y, -25.0f);
  EXPECT_FLOAT_EQ(tr.x, 2.8125f);
  EXPECT_FLOAT_EQ(tr.y, -15.0f);
}

TEST(Viewport, CacheHoldsZeroUntilComputedThenTheLastCamerasAnswer) {
  Viewport::ResetCache();
  EXPECT_EQ(Viewport::LeftEdgeX(), 0.0f);
  EXPECT_EQ(Viewport::ViewportSize(), (engine::Vector2{}));
  TestWorld world(TestWorld::Options{.screenWidth = 900, .screenHeight = 1600});
  auto& first = MakeCamera(world.Engine(), {0, -20, 0}, 5);
  auto& second = MakeCamera(world.Engine(), {10, 0, 0}, 5);
  // The result is dropped because the call is made for what it stores.
  Viewport::GetLeftEdgeX(first);
  EXPECT_FLOAT_EQ(Viewport::LeftEdgeX(), -2.8125f);
  Viewport::GetLeftEdgeX(second);
  // The second camera has the same half width around x = 10, so 7.1875 replaces the first camera's
  // value.
  EXPECT_FLOAT_EQ(Viewport::LeftEdgeX(), 10 - 2.8125f);
  EXPECT_EQ(Viewport::TopEdgeY(), 0.0f) << "other kinds are untouched";
}

// Callers replaced two corner calls a frame with one: the level's rows and
// the camera's walls depend on the floats being the same to the last bit.
TEST(Viewport, BothCornersAtOnceAreTheSingleCornersBitForBitAndAreKept) {
  Viewport::ResetCache();
  // A ratio of 541 to 963 and positions with no exact binary form make rounding show, so two
  // differing orders of arithmetic could not pass as equal.
  TestWorld world(TestWorld::Options{.screenWidth = 541, .screenHeight = 963});
  auto& parent = world.Engine().CreateEntity("rig");
  parent.GetTransform().SetPosition({0.1f, -1234.567f, 0.3f});
  auto& cam = MakeCamera(world.Engine(), {0.7f, -0.013f, -10.0f}, 7.3f);
  cam.GetEntity().GetTransform().SetParent(parent.Id(), false);
  for (const float z : {0.0f, 2.5f}) {
    engine::Vector3 bl;
    engine::Vector3 tr;
    // Emptied for each depth, so the stored corners read next can only come from this GetCorners
    // call. They are read before the single-corner calls, which would store answers of their own.
    Viewport::ResetCache();
    Viewport::GetCorners(cam, z, bl, tr);
    EXPECT_EQ(Viewport::BottomLeftCorner(), bl);
    EXPECT_EQ(Viewport::TopRightCorner(), tr);
    EXPECT_EQ(bl, Viewport::GetBottomLeftCorner(cam, z));
    EXPECT_EQ(tr, Viewport::GetTopRightCorner(cam, z));
    EXPECT_EQ(tr.y - bl.y, Viewport::GetViewportSize(cam).y);
  }
  // The edges alone, for several heights and sizes of view.
  for (const float y : {-1234.567f, -0.013f, 3.3333333f, 98765.43f})
    for (const float halfHeight : {7.3f, 0.1f, 5.0f}) {
      // Only the parent moves; the camera keeps its own offset under it.
      parent.GetTransform().SetPosition({0.1f, y, 0.3f});
      cam.orthographicSize = halfHeight;
      Viewport::ResetCache();
      float top = 0.0f;
      float bottom = 0.0f;
      Viewport::GetEdgesY(cam, top, bottom);
      EXPECT_EQ(Viewport::TopEdgeY(), top);
      EXPECT_EQ(Viewport::BottomEdgeY(), bottom);
      engine::Vector3 bl;
      engine::Vector3 tr;
      Viewport::GetCorners(cam, 0.0f, bl, tr);
      EXPECT_EQ(top, tr.y) << y << " " << halfHeight;
      EXPECT_EQ(bottom, bl.y) << y << " " << halfHeight;
      EXPECT_EQ(top, Viewport::GetTopEdgeY(cam));
      EXPECT_EQ(bottom, Viewport::GetBottomEdgeY(cam));
    }
}

}  // namespace
