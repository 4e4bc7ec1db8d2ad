#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/render/SpriteRenderer.h"
#include "game/scenes/Tuning.h"
#include "game/scenes/WorldTemplates.h"
#include "game/world/BallController.h"
#include "game/world/BallSpawnController.h"
#include "game/world/BallSpawnPlacement.h"
#include "game/world/FirstBallSpawn.h"
#include "game/world/LevelGenerator.h"
#include "support/TestWorld.h"
#include "toolkit/Pcg.h"
#include "toolkit/Singletons.h"
#include "WorldFixture.h"
#include "support/CaseName.h"

namespace {
using dropshaft::BallSpawnController;
using dropshaft::BallSpawnPlacement;
using dropshaft::LevelGenerator;
using testing_support::TestWorld;

// ---------------------------------------------------------------- the rule

struct Slab {
  float centre, width;
};

// Rows of platforms made by hand, highest first, as the generator lists them.
class HandMadeRows {
 public:
  explicit HandMadeRows(engine::Engine& e) : e_(e) {}
  HandMadeRows& Row(float y, std::vector<Slab> slabs) {
    LevelGenerator::PlatformsLayer layer;
    layer.y = y;
    layer.platforms = std::make_shared<std::vector<engine::Ref<engine::Entity>>>();
    for (const Slab& s : slabs) {
      engine::Entity& p = e_.CreateEntity("Platform");
      p.GetTransform().SetPosition({s.centre, y, 0});
      p.AddComponent<engine::SpriteRenderer>(engine::SpriteRendererDef{.size = {s.width, 0.3f}});
      layer.platforms->push_back(engine::Ref<engine::Entity>(&p));
    }
    rows_.push_back(layer);
    return *this;
  }
  const std::vector<LevelGenerator::PlatformsLayer>& Rows() const { return rows_; }

 private:
  engine::Engine& e_;
  std::vector<LevelGenerator::PlatformsLayer> rows_;
};

struct PlacementCase {
  const char* name;
  float spawnY, preferredX;
  std::optional<float> expected;
};

class SpawnOverSolidPlatform : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SpawnOverSolidPlatform, MovesOnlyAsFarAsTheNearestPlatformOfTheRowBelow) {
  const PlacementCase& c = GetParam();
  TestWorld world;
  HandMadeRows rows(world.Engine());
  // Row at 4: over the whole width. Row at -1: a hole from -1 to 0.5 and a
  // short platform on the right. Row at -3: one platform only 0.6 wide.
  rows.Row(4.0f, {{0.0f, 5.6f}})
      .Row(-1.0f, {{-1.9f, 1.8f}, {1.0f, 1.0f}})
      .Row(-3.0f, {{2.0f, 0.6f}});
  const auto x = BallSpawnPlacement::OverSolidPlatform(rows.Rows(), c.spawnY, c.preferredX, 0.5f);
  ASSERT_EQ(x.has_value(), c.expected.has_value()) << c.name;
  if (x) {
    EXPECT_FLOAT_EQ(*x, *c.expected) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpawnOverSolidPlatform,
    ::testing::Values(
        PlacementCase{"already over the platform stays", 2.0f, -2.0f, -2.0f},
        PlacementCase{"over the hole, nearer the left platform", 2.0f, -0.4f, -1.5f},
        PlacementCase{"over the hole, nearer the right platform", 2.0f, 0.4f, 1.0f},
        PlacementCase{"too near a wall comes in by the margin", 2.0f, -2.8f, -2.3f},
        // The row at 4 lies above the spawner and does not count.
        PlacementCase{"rows above are not landings", 3.0f, 0.0f, 1.0f},
        PlacementCase{"a platform narrower than two margins takes it at its centre", -2.0f, 0.0f, 2.0f},
        PlacementCase{"no row below leaves it be", -5.0f, 0.0f, std::nullopt}),
    testing_support::NamedCase{});

// ------------------------------------------------ the game scene's spawns

// The game's own pieces on a 540 x 960 screen: the camera, the level
// generator with its real job, the first ball's spawn and the scene's
// spawner template.
class FairSpawnWorld {
 public:
  explicit FairSpawnWorld(std::uint64_t seed) {
    Velmora::Singletons::Clear();
    Velmora::Pcg::SeedDefault(seed);
    world_.Engine().Jobs().SetRepeatable(true);
    world_.Engine().RegisterScene(1, [](engine::Engine& e) {
      engine::Entity& cam = world_test::MakeMainCamera(e);
      auto& generator = e.CreateEntity("LevelGenerator").AddComponent<LevelGenerator>();
      generator.platformTemplate = dropshaft::scenes::PlatformTemplate;
      generator.distanceToGenerate = dropshaft::tuning::kDistanceToGenerate;
      generator.colors = dropshaft::scenes::PlatformColours();
      generator.Target = &cam;
      auto& first = e.CreateEntity("FirstBallSpawn").AddComponent<dropshaft::FirstBallSpawn>();
      first.ballSpawnTemplate = dropshaft::scenes::FirstBallSpawnerTemplate;
      first.spawnY = dropshaft::tuning::kFirstSpawnY;
    });
    world_.Engine().BootScene(1);
  }
  ~FairSpawnWorld() { Velmora::Singletons::Clear(); }

  TestWorld& World() { return world_; }
  const LevelGenerator& Generator() { return *world_.Engine().FindObjectOfType<LevelGenerator>(); }
  BallSpawnController* Spawner() { return world_.Engine().FindObjectOfType<BallSpawnController>(); }

  // Whether x lies over a platform of the first row below y, `margin` in
  // from its ends (or at its centre when it is too short for that).
  ::testing::AssertionResult OverSolid(float x, float y, float margin) {
    for (const LevelGenerator::PlatformsLayer& row : Generator().PlatformsLayers()) {
      if (row.y >= y) continue;
      for (const auto& p : *row.platforms) {
        const float c = p->GetTransform().Position().x;
        const float half = p->GetComponent<engine::SpriteRenderer>()->Size().x / 2;
        const float inset = std::max(half - margin, 0.0f) + 1e-4f;
        if (x >= c - inset && x <= c + inset) return ::testing::AssertionSuccess();
      }
      return ::testing::AssertionFailure() << "x " << x << " is over the hole of the row at " << row.y;
    }
    return ::testing::AssertionFailure() << "no row below " << y;
  }

 private:
  world_test::Prefs prefs_;
  TestWorld world_;
};

TEST(FairSpawn, OverTwoHundredSeedsNoSpawnerIsPlacedAboveAHole) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    FairSpawnWorld w(seed);
    ASSERT_TRUE(w.World().RunUntil([&] { return w.Spawner() != nullptr; }, 10)) << "seed " << seed;
    const engine::Vector3 at = w.Spawner()->GetEntity().GetTransform().Position();
    EXPECT_EQ(at.y, dropshaft::tuning::kFirstSpawnY) << "the spawner keeps its height, seed " << seed;
    EXPECT_TRUE(w.OverSolid(at.x, at.y, dropshaft::tuning::kSpawnEdgeMargin)) << "first ball, seed " << seed;

    // A spawner placed after a continue stays where the in-game flow puts
    // it, at x = 0 and the height the ball was last seen, over a hole or not.
    for (const LevelGenerator::PlatformsLayer& row : w.Generator().PlatformsLayers()) {
      const float y = row.y + 0.8f;
      engine::Entity& s = w.World().Engine().Instantiate(dropshaft::scenes::BallSpawnerTemplate, {0.0f, y, 0.0f});
      EXPECT_EQ(s.GetTransform().Position(), (engine::Vector3{0.0f, y, 0.0f}))
          << "continue above the row at " << row.y << ", seed " << seed;
      w.World().Engine().Destroy(s.Id());
    }
  }
}

TEST(FairSpawn, TheFirstBallLandsOnAPlatformBeforeItCanLeaveTheView) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    FairSpawnWorld w(seed);
    dropshaft::BallController* ball = nullptr;
    ASSERT_TRUE(w.World().RunUntil(
        [&] { return (ball = w.World().Engine().FindObjectOfType<dropshaft::BallController>()) != nullptr; }, 200))
        << "seed " << seed;
    const float firstRowY = w.Generator().PlatformsLayers().front().y;
    // Nobody steers: the ball falls, lands on the first row and settles there.
    w.World().RunFrames(120);
    ball = w.World().Engine().FindObjectOfType<dropshaft::BallController>();
    ASSERT_NE(ball, nullptr) << "seed " << seed;
    EXPECT_NEAR(ball->GetEntity().GetTransform().Position().y, firstRowY, 0.5f) << "seed " << seed;
  }
}

}  // namespace
