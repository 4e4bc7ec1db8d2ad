// The HUD fitted to the kind of run, in the game scene as the game builds it.
#include "game/flow/RunHud.h"
#include "game/flow/PauseController.h"

#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace dropshaft {
namespace {

class RunHudTest : public testing_game::GameSceneFixture {
 protected:
  bool Shown(const std::string& name) { return Named(name).ActiveInHierarchy(); }
  float PauseButtonAlpha() {
    auto* group = Named("PauseButton").GetComponent<engine::CanvasGroup>();
    return group != nullptr ? group->alpha : 1.0f;
  }
};

TEST_F(RunHudTest, APlayersOwnRunShowsTheBadgeAndThePauseButton) {
  Boot();
  EXPECT_TRUE(Shown("GooglePlayLoginButton"));
  EXPECT_EQ(PauseButtonAlpha(), 1.0f);
  EXPECT_FALSE(Shown("WatchedPlayerText"));
  EXPECT_FALSE(Shown("DailyCaption"));
}

TEST_F(RunHudTest, ADailyRunSaysDailyAndItsDate) {
  director.kind = RunKind::Daily;
  director.date = "2026-12-25";
  Boot();
  ASSERT_TRUE(Shown("DailyCaption"));
  EXPECT_EQ(Get<engine::Text>("DailyCaption").text, "DAILY \u00B7 2026-12-25");
}

// Watching: the replayed player's name stands where the badge was, and the
// pause button is out of sight but still takes the recorded presses, so the
// replay pauses where the run did.
TEST_F(RunHudTest, AWatchedRunNamesItsPlayerAndHidesThePauseButton) {
  director.kind = RunKind::Watch;
  director.player = "Ada";
  Boot();
  EXPECT_FALSE(Shown("GooglePlayLoginButton"));
  ASSERT_TRUE(Shown("WatchedPlayerText"));
  EXPECT_EQ(Get<engine::Text>("WatchedPlayerText").text, "\u25B6 Ada");
  EXPECT_EQ(PauseButtonAlpha(), 0.0f);
  Tap("PauseButton");
  EXPECT_TRUE(E().FindObjectOfType<PauseController>()->IsPaused()) << "the recorded press still pauses";
}

TEST_F(RunHudTest, AWatchedRunWithoutANameSaysReplay) {
  director.kind = RunKind::Watch;
  Boot();
  EXPECT_EQ(Get<engine::Text>("WatchedPlayerText").text, "REPLAY");
}

}  // namespace
}  // namespace dropshaft
