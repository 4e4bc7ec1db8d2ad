// The toast of an achievement unlocked during play, in the game scene.
#include "game/flow/AchievementToast.h"

#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace dropshaft {
namespace {

class AchievementToastTest : public testing_game::GameSceneFixture {
 protected:
  // Dereferences the lookup unchecked, so it may be called only once Boot has built the scene.
  AchievementToast& Toast() { return *E().FindObjectOfType<AchievementToast>(); }
  float Alpha() { return Get<engine::CanvasGroup>("AchievementToast").alpha; }
};

TEST_F(AchievementToastTest, EachUnlockIsShownInTurnAndGoes) {
  Boot();
  EXPECT_EQ(Alpha(), 0.0f) << "nothing to tell";
  Toast().Enqueue("First Steps");
  Toast().Enqueue("Easy Peasy");
  world.RunFrames(30);
  EXPECT_EQ(Toast().Showing(), "First Steps");
  EXPECT_EQ(Get<engine::Text>("AchievementToastName").text, "First Steps");
  EXPECT_GT(Alpha(), 0.99f);
  // The first toast has to go by itself: nothing here dismisses it, and the second name appears
  // only after it within 400 frames.
  ASSERT_TRUE(RunUntil([&] { return Toast().Showing() == "Easy Peasy"; }, 400)) << "the second waits its turn";
  ASSERT_TRUE(RunUntil([&] { return Toast().Showing().empty(); }, 400));
  EXPECT_EQ(Alpha(), 0.0f);
}

TEST_F(AchievementToastTest, APausedGameStillShowsItToTheEnd) {
  Boot();
  Tap("PauseButton");
  world.RunFrames(30);
  // Queued only after the pause has had 30 frames to settle, so the whole showing falls within the
  // pause; 20 frames later it must be more than half visible.
  Toast().Enqueue("Try Hard");
  world.RunFrames(20);
  EXPECT_GT(Alpha(), 0.5f);
  EXPECT_TRUE(RunUntil([&] { return Toast().Showing().empty(); }, 400));
}

}  // namespace
}  // namespace dropshaft
