#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/world/BallController.h"
#include "game/world/BallSpawnController.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"
#include "WorldFixture.h"

namespace {
using dropshaft::BallController;
using dropshaft::BallSpawnController;
using testing_support::TestWorld;

// Frames of 1/64 s against a 0.25 s effect: the growth adds exactly 1/16 per
// frame, so its frames can be counted without rounding.
constexpr float kFrame = 1.0f / 64;
constexpr float kEffectSeconds = 0.25f;
constexpr float kMaxScale = 2.0f;

// Removes its entity after a number of its own updates: how long the
// effect lasts, independent of its particle system's duration.
struct DestroyAfterFrames : engine::Component {
  int frames = 0;
  void Update() override {
    if (--frames <= 0) GetEngine().Destroy(Id());
  }
};

// The spawner's scale as it was when the spawner went: the entity is freed
// afterwards, so the test cannot look at it then.
struct ScaleWhenDestroyed : engine::Component {
  float* out = nullptr;
  void OnDestroy() override { *out = GetEntity().GetTransform().LocalScale().x; }
};

engine::EntityTemplate Effect(int lifetimeFrames) {
  return [lifetimeFrames](engine::Entity& e) {
    engine::ParticleSystemDef def;
    def.duration = kEffectSeconds;
    e.AddComponent<engine::ParticleSystem>(def);
    e.AddComponent<DestroyAfterFrames>().frames = lifetimeFrames;
  };
}

void Ball(engine::Entity& b) {
  b.AddComponent<engine::Rigidbody2D>(engine::Rigidbody2DDef{.gravityScale = 0.0f});
  b.AddComponent<engine::CircleCollider2D>(0.2f);
  b.AddComponent<BallController>();
}

class BallSpawnTest : public ::testing::Test {
 protected:
  BallSpawnTest()
      : world(TestWorld::Options{.frameTime = kFrame, .screenWidth = world_test::kScreenWidth,
                                 .screenHeight = world_test::kScreenHeight}) {
    Velmora::Singletons::Clear();
  }
  ~BallSpawnTest() override { Velmora::Singletons::Clear(); }

  // Builds scene `index` with a camera and a spawner at (1, -3) and boots it.
  void Boot(int index, int effectFrames) {
    world.Engine().RegisterScene(index, [this, effectFrames](engine::Engine& e) {
      world_test::MakeMainCamera(e);
      engine::Entity& s = e.CreateEntity("Spawner");
      s.GetTransform().SetPosition({1, -3, 0});
      s.GetTransform().SetLocalScale({1, 1, 5});
      auto& c = s.AddComponent<BallSpawnController>();
      c.ballSpawnEffect = Effect(effectFrames);
      c.ballTemplate = Ball;
      c.maxScale = kMaxScale;
      s.AddComponent<ScaleWhenDestroyed>().out = &scaleWhenDestroyed;
    });
    world.Engine().BootScene(index);
    spawner = world.Engine().FindObjectOfType<BallSpawnController>();
    spawnerEntity = &spawner->GetEntity();
  }
  BallController* TheBall() { return world.Engine().FindObjectOfType<BallController>(); }
  bool EffectAlive() { return world.Engine().FindObjectOfType<DestroyAfterFrames>() != nullptr; }

  // Before the world: the spawner may still write it while the world goes.
  float scaleWhenDestroyed = -1.0f;
  world_test::Prefs prefs;
  TestWorld world;
  BallSpawnController* spawner = nullptr;
  engine::Entity* spawnerEntity = nullptr;
};

TEST_F(BallSpawnTest, GrowsOverTheEffectsDurationAndStopsOneStepShort) {
  world_test::SoundBoard sounds(world.Engine());
  Boot(1, 10);  // the effect is gone long before the growth ends
  std::vector<float> scales;
  for (int frame = 1; frame <= 16; ++frame) {
    world.RunFrames(1);
    if (frame == 1) {
      EXPECT_TRUE(sounds.Playing(0)) << "the spawn sound";
      EXPECT_EQ(spawner->Duration(), kEffectSeconds);
    }
    ASSERT_EQ(TheBall(), nullptr) << "frame " << frame;
    const engine::Vector3 s = spawnerEntity->GetTransform().LocalScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.z, 5.0f) << "z is left alone";
    scales.push_back(s.x);
  }
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(scales[static_cast<std::size_t>(k)], kMaxScale * k / 16) << k;

  // The frame in which t reaches 1 brings the ball at once: the effect has
  // already removed itself, so there is nothing to wait for.
  world.RunFrames(1);
  BallController* ball = TheBall();
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->GetEntity().GetTransform().Position(), (engine::Vector3{1, -3, 0}));
  EXPECT_EQ(scaleWhenDestroyed, kMaxScale * 15 / 16) << "never set to the full scale";
  EXPECT_EQ(world.Engine().FindObjectOfType<BallSpawnController>(), nullptr) << "gone in the same frame";
}

TEST_F(BallSpawnTest, TheBallComesInTheFrameTheEffectRemovesItself) {
  Boot(1, 40);  // outlives the 16-frame growth
  for (int frame = 1; frame <= 40; ++frame) {
    world.RunFrames(1);
    ASSERT_TRUE(EffectAlive()) << frame;
    ASSERT_EQ(TheBall(), nullptr) << "no ball while the effect lasts, frame " << frame;
    ASSERT_NE(world.Engine().FindObjectOfType<BallSpawnController>(), nullptr) << frame;
  }
  // Frame 41: the effect's 40th update destroys it, the spawn routine sees it
  // gone in the same frame, makes the ball and goes.
  world.RunFrames(1);
  EXPECT_FALSE(EffectAlive());
  ASSERT_NE(TheBall(), nullptr);
  EXPECT_TRUE(TheBall()->InGame()) << "build index 1 is the game scene";
  EXPECT_EQ(world.Engine().FindObjectOfType<BallSpawnController>(), nullptr);
}

TEST_F(BallSpawnTest, ABallSpawnedInTheMenuDoesNotPlay) {
  Boot(0, 1);
  ASSERT_TRUE(world.RunUntil([&] { return TheBall() != nullptr; }, 30));
  EXPECT_FALSE(TheBall()->InGame());
}

}  // namespace
