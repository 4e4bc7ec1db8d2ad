// The ball's squash on landing, in the game scene as the game builds it:
// its picture flattens and springs back, its body never changes, and
// reduced motion keeps it round.
#include "game/world/BallSquash.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../flow/GameSceneFixture.h"
#include "engine/physics/Collider2D.h"
#include "game/world/BallController.h"

namespace dropshaft {
namespace {

class BallSquashTest : public testing_game::GameSceneFixture, public ::testing::WithParamInterface<bool> {
 protected:
  BallSquash* Squash() { return E().FindObjectOfType<BallSquash>(); }
};

TEST_P(BallSquashTest, ALandingFlattensThePictureOnlyAndReducedMotionKeepsItRound) {
  const bool reduced = GetParam();
  Comfort::SetReducedMotion(reduced);
  Boot();
  ASSERT_TRUE(RunUntil([&] { return Squash() != nullptr; }));
  const engine::SpriteRenderer& sprite = *Squash()->sprite;
  const engine::Vector2 round = sprite.Size();
  const float radius = Squash()->GetEntity().GetComponent<engine::CircleCollider2D>()->Radius();
  float widest = round.x;
  for (int frame = 0; frame < 240 && Squash() != nullptr; ++frame) {
    world.RunFrames(1);
    if (Squash() == nullptr) break;
    widest = std::max(widest, Squash()->sprite->Size().x);
    EXPECT_EQ(Squash()->GetEntity().GetComponent<engine::CircleCollider2D>()->Radius(), radius)
        << "the body keeps its size";
  }
  if (reduced)
    EXPECT_EQ(widest, round.x) << "reduced motion: no squash";
  else
    EXPECT_GT(widest, round.x * 1.05f) << "the first landing flattens the ball";
}

INSTANTIATE_TEST_SUITE_P(Motion, BallSquashTest, ::testing::Bool(),
                         [](const auto& c) { return c.param ? "Reduced" : "Full"; });

}  // namespace
}  // namespace dropshaft
