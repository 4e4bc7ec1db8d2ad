/*
 * Plays small physics scenes frame by frame and checks which contact and tap callbacks an entity
 * receives and where its body takes it. A ball carries a log component that its callbacks fill
 * during the frames, and the test reads the log afterwards, next to the ball's position or
 * velocity. Each test builds its own world at 0.016 s a frame, so 60 frames are about one second.
 * Expected heights add the ball's radius to half the height of the box under it.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace {
using engine::Vector2;
using testing_support::TestWorld;

// Keeps copies of what each callback reports, so a test can read them after the frames have run.
// Entries at the same index of collisions and collidedWith belong to one contact.
struct ContactLog : engine::Component {
  std::vector<Vector2> collisions;
  std::vector<std::string> collidedWith;
  std::vector<std::string> triggers;
  int taps = 0;
  // The velocity is the other side's as seen from this entity: falling at 9.9 m/s onto a still
  // platform records about +9.9 in y.
  void OnCollisionEnter2D(const engine::Collision2D& c) override {
    collisions.push_back(c.relativeVelocity);
    collidedWith.push_back(c.entity->Tag());
  }
  void OnTriggerEnter2D(engine::Collider2D& other) override { triggers.push_back(other.GetEntity().Name()); }
  void OnMouseUpAsButton() override { ++taps; }
};

engine::Entity& MakeBall(engine::Engine& e, Vector2 at, float bounciness = 0.0f) {
  return e.Instantiate(
      [bounciness](engine::Entity& ball) {
        ball.AddComponent<engine::Rigidbody2D>();
        ball.AddComponent<engine::CircleCollider2D>(0.25f).SetMaterial({bounciness, 0.0f});
        ball.AddComponent<ContactLog>();
      },
      {at.x, at.y, 0}, "ball");
}

// Without a Rigidbody2D the box is a static collider that gravity leaves alone. The size is the
// full extent, so a height of 0.3 puts the top 0.15 above the centre.
engine::Entity& MakeBox(engine::Engine& e, Vector2 at, Vector2 size, std::string tag = "Platform") {
  auto& box = e.Instantiate([size](engine::Entity& b) { b.AddComponent<engine::BoxCollider2D>(size); }, {at.x, at.y, 0},
                            "box");
  box.SetTag(std::move(tag));
  return box;
}

TEST(Contacts, FallingBallSeesThePlatformComeUpAtItsImpactSpeed) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine();
  // Free fall of 5 m under 9.81 gives about 9.9 m/s at impact.
  auto& ball = MakeBall(e, {0, 5.25f + 0.15f});
  MakeBox(e, {0, 0}, {4, 0.3f});
  auto* log = ball.GetComponent<ContactLog>();
  // The ball's centre drops from 5.4 to 0.15 + 0.25 = 0.4, and sqrt(2 * 9.81 * 5) is about 9.9.
  // That takes some 63 frames, so the bound of 200 just ends a run without contact, before front()
  // could touch an empty list.
  ASSERT_TRUE(world.RunUntil([&] { return !log->collisions.empty(); }, 200));
  const Vector2 rel = log->collisions.front();
  EXPECT_NEAR(rel.y, 9.9f, 0.4f);
  EXPECT_NEAR(rel.x, 0.0f, 1e-4f);
  EXPECT_EQ(log->collidedWith.front(), "Platform");
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.15f + 0.25f, 0.1f) << "the transform follows the body";
}

// A body made in a reused entity slot (generation above zero) must still
// move its entity: on 32-bit targets the body's user data is too small to
// carry both halves of the id, and a ball made after the first run stalled.
TEST(Contacts, BodyInAReusedEntitySlotStillMovesItsEntity) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine();
  const engine::EntityId first = MakeBall(e, {0, 0}).Id();
  e.Destroy(first);
  world.RunFrames(1);
  auto& ball = MakeBall(e, {0, 0});
  ASSERT_EQ(ball.Id().index, first.index) << "the slot is reused";
  ASSERT_GT(ball.Id().generation, 0u);
  // 30 frames are 0.48 s, a free fall of about 1.1 m, which clears the 0.5 asked for below. A
  // transform that its body does not move would stay at 0.
  world.RunFrames(30);
  EXPECT_LT(ball.GetTransform().Position().y, -0.5f) << "the transform follows the falling body";
}

TEST(Contacts, TriggerFiresOnceOnEntryAndDoesNotStopTheBall) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine();
  auto& ball = MakeBall(e, {0, 2});
  auto& line = e.Instantiate(
      [](engine::Entity& l) {
        auto& edge = l.AddComponent<engine::EdgeCollider2D>();
        edge.SetPoints({{-3, 0}, {3, 0}});
        edge.SetIsTrigger(true);
      },
      {0, 0, 0}, "BottomEdge");
  (void)line;
  // The ball crosses the line after about 0.6 s and then falls for over a second more. Comparing
  // the whole list below also catches a second trigger call.
  world.RunFrames(120);
  auto* log = ball.GetComponent<ContactLog>();
  EXPECT_EQ(log->triggers, (std::vector<std::string>{"BottomEdge"}));
  EXPECT_TRUE(log->collisions.empty());
  EXPECT_LT(ball.GetTransform().Position().y, -2.0f);
}

TEST(Contacts, EdgeWallsBounceABouncyBall) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine();
  e.Physics().SetGravity({0, 0});
  auto& ball = MakeBall(e, {0, 0}, 1.0f);
  e.Instantiate(
      [](engine::Entity& w) {
        auto& edge = w.AddComponent<engine::EdgeCollider2D>();
        edge.SetPoints({{0, -5}, {0, 5}});
        edge.SetMaterial({1.0f, 0.0f});
      },
      {2, 0, 0}, "RightEdge");
  world.RunFrames(1);
  auto* body = ball.GetComponent<engine::Rigidbody2D>();
  body->SetVelocity({5, 0});
  // The wall stands at x = 2, so the ball of radius 0.25 meets it with its centre at 1.75, after
  // 0.35 s or about 22 frames. The rest of the 40 frames carry it back.
  world.RunFrames(40);
  EXPECT_LT(body->Velocity().x, -4.5f) << "it came back at about the same speed";
  EXPECT_EQ(ball.GetComponent<ContactLog>()->collisions.size(), 1u);
}

TEST(Contacts, LayerMatrixSwitchesPairsOff) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine();
  e.Physics().SetLayerCollision(0, 8, false);
  auto& ball = MakeBall(e, {0, 1});
  auto& box = MakeBox(e, {0, 0}, {4, 0.3f});
  // The layer is set after the collider was made, so the test also needs a later layer change to
  // reach the collision filter.
  box.SetLayer(8);
  world.RunFrames(90);
  EXPECT_TRUE(ball.GetComponent<ContactLog>()->collisions.empty());
  EXPECT_LT(ball.GetTransform().Position().y, -1.0f) << "it fell through";
}

TEST(Contacts, StaticCollidersFollowTheirParentTransform) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine();
  auto& rig = e.CreateEntity("rig");
  auto& box = MakeBox(e, {0, 0}, {4, 0.3f});
  box.GetTransform().SetParent(rig.Id(), true);
  rig.GetTransform().SetPosition({0, -3, 0});
  // The ball starts below the box's first place and above its new one, so it can rest at -3 + 0.15
  // + 0.25 = -2.6 only if the box's body followed the rig.
  auto& ball = MakeBall(e, {0, -2});
  world.RunFrames(120);
  EXPECT_NEAR(ball.GetTransform().Position().y, -3 + 0.15f + 0.25f, 0.1f) << "it rests on the moved box";
}

// A static root in place is left out of the steps until its transform
// changes: every way of changing it must bring its body along, however long
// it lay still before.
TEST(Contacts, AStaticRootThatLayStillFollowsEveryLaterChangeOfItsTransform) {
  struct Case {
    const char* name;
    void (*move)(engine::Engine&, engine::Entity& box);
  };
  const Case cases[] = {
      {"SetPosition", [](engine::Engine&, engine::Entity& box) { box.GetTransform().SetPosition({0, -3, 0}); }},
      {"SetLocalPosition", [](engine::Engine&, engine::Entity& box) { box.GetTransform().SetLocalPosition({0, -3, 0}); }},
      {"a parent that moved",
       [](engine::Engine& e, engine::Entity& box) {
         auto& rig = e.CreateEntity("rig");
         rig.GetTransform().SetPosition({0, -3, 0});
         // With false the box keeps its local position of 0 under the new parent, which puts it at
         // the rig's -3 without its own position being set.
         box.GetTransform().SetParent(rig.Id(), false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world(TestWorld::Options{.frameTime = 0.016f});
    auto& e = world.Engine();
    auto& box = MakeBox(e, {0, 0}, {4, 0.3f});
    world.RunFrames(30);  // synced long since, and still
    c.move(e, box);
    auto& ball = MakeBall(e, {0, -2});
    world.RunFrames(120);
    EXPECT_NEAR(ball.GetTransform().Position().y, -3 + 0.15f + 0.25f, 0.1f) << "it rests on the moved box";
  }
}

TEST(Contacts, ResizingABoxColliderResizesTheShape) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine();
  auto& box = MakeBox(e, {0, 0}, {0.5f, 0.3f});
  auto& ball = MakeBall(e, {1.5f, 1});
  // At width 0.5 the box ends at x = 0.25 and the ball, spanning 1.25 to 1.75, would fall past it.
  // At width 4 it reaches x = 2, so a collision shows that the new size is in use.
  box.GetComponent<engine::BoxCollider2D>()->SetSize({4, 0.3f});
  world.RunFrames(90);
  EXPECT_FALSE(ball.GetComponent<ContactLog>()->collisions.empty());
}

TEST(Pointer, TapThatBeginsAndEndsOnAColliderReachesItsEntity) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f, .screenWidth = 540, .screenHeight = 960});
  auto& e = world.Engine();
  e.Physics().SetGravity({0, 0});
  auto& cam = e.CreateEntity("cam");
  cam.AddComponent<engine::Camera>();
  cam.SetTag("MainCamera");
  auto& ball = MakeBall(e, {0, 0});
  world.Input().Tap({270, 480});   // the centre of the screen
  world.Input().Tap({10, 10});     // a miss
  world.RunFrames(6);
  EXPECT_EQ(ball.GetComponent<ContactLog>()->taps, 1);
}

}  // namespace

namespace {
// A ball that came to rest sleeps in the physics world; moved by code it must
// fall again rather than hang where it was put.
TEST(Bodies, ABodyMovedAfterComingToRestFallsAgain) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  engine::Entity& ball = MakeBall(world.Engine(), {0.0f, 1.0f});
  MakeBox(world.Engine(), {0.0f, 0.0f}, {4.0f, 0.5f});
  world.RunFrames(300);  // long enough to settle and fall asleep
  auto* body = ball.GetComponent<engine::Rigidbody2D>();
  ASSERT_NE(body->Body(), nullptr);
  // A ball still awake would fall after the move anyway and prove nothing about waking it.
  ASSERT_FALSE(body->Body()->IsAwake()) << "the fixture needs a sleeping ball";

  body->SetPosition({3.0f, 2.0f});  // off the platform, in the air
  world.RunFrames(10);
  EXPECT_LT(body->Position().y, 2.0f) << "moved by code, it falls";

  world.RunFrames(300);
  // The ball has been falling for seconds with nothing below it, so its speed is cleared first.
  // From rest, ten frames give a drop of about 0.13 m, enough to show below y = 3.
  body->SetVelocity({0.0f, 0.0f});
  body->SetPosition({0.0f, 3.0f});
  world.RunFrames(10);
  EXPECT_LT(body->Position().y, 3.0f);
}
}  // namespace
