// The buzzes the game asks of the platform: on a lost ball in the game scene
// as the game builds it, only with the haptics setting on, which until the
// player chooses follows reduced motion.
#include "game/sound/Haptics.h"

#include <gtest/gtest.h>

#include "../flow/GameSceneFixture.h"
#include "engine/application/Application.h"
#include "game/profile/Comfort.h"
#include "game/world/BallController.h"

namespace dropshaft {
namespace {

class HapticsSetting : public testing_game::GameSceneFixture {};  // a fresh preference store

TEST_F(HapticsSetting, IsOnUntilChosenUnlessReducedMotionIsAskedFor) {
  EXPECT_TRUE(Comfort::Haptics());
  Comfort::SetReducedMotion(true);
  EXPECT_FALSE(Comfort::Haptics()) << "reduced motion, nothing chosen";
  Comfort::SetHaptics(true);
  EXPECT_TRUE(Comfort::Haptics()) << "the player's choice wins";
  Comfort::ForgetForTesting();
  EXPECT_TRUE(Comfort::Haptics()) << "and is kept in the store";
  Comfort::SetHaptics(false);
  Comfort::SetReducedMotion(false);
  EXPECT_FALSE(Comfort::Haptics());
}

class HapticsInPlay : public testing_game::GameSceneFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(HapticsInPlay, ALostBallBuzzesOnlyWithHapticsOn) {
  const bool on = GetParam();
  Comfort::SetHaptics(on);
  Boot();
  ASSERT_TRUE(RunUntil([&] { return E().FindObjectOfType<BallController>() != nullptr; }));
  E().Destroy(E().FindObjectOfType<BallController>()->GetEntity().Id());
  world.RunFrames(3);
  const std::vector<int> expected = on ? std::vector<int>{Haptics::kBallLostMs} : std::vector<int>{};
  EXPECT_EQ(E().App().Vibrations(), expected);
}

INSTANTIATE_TEST_SUITE_P(Setting, HapticsInPlay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& setting) { return setting.param ? "On" : "Off"; });

}  // namespace
}  // namespace dropshaft
