// The pause panel's ways out and switches, and the back key during play, in
// the game scene as the game builds it.
#include "game/flow/PauseMenu.h"

#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/flow/InGameUIController.h"
#include "game/flow/PauseController.h"
#include "game/world/BallController.h"

namespace dropshaft {
namespace {

// Helpers for tests that play the real game scene. They look the controllers up at each call and
// keep no pointer, because leaving a run replaces the scene and its objects. The lookups are
// dereferenced unchecked, so they need a booted game scene.
class PauseMenuTest : public testing_game::GameSceneFixture {
 protected:
  PauseController& Pause() { return *E().FindObjectOfType<PauseController>(); }
  InGameUIController& Flow() { return *E().FindObjectOfType<InGameUIController>(); }
  bool FullyPaused() { return Pause().pauseAnimator->IsInState("PauseVisible"); }
  // Waits for the first ball, the sign that play has begun. ASSERT_TRUE returns from the function
  // it stands in, which is why this one is void.
  void PlayUntilBall() { ASSERT_TRUE(RunUntil([&] { return E().FindObjectOfType<BallController>() != nullptr; })); }
  std::string CaptionOf(const std::string& button) { return Named(button).GetComponentInChildren<engine::Text>()->text; }
};

TEST_F(PauseMenuTest, TheBackKeyPausesDuringPlayAndResumesFromThePanel) {
  Boot();
  PlayUntilBall();
  PressEscape();
  ASSERT_TRUE(RunUntil([&] { return FullyPaused(); }));
  world.RunFrames(1);  // the controller copies the panel's time scale in its next update
  EXPECT_EQ(E().Clock().timeScale, 0.0f) << "the game stands still behind the panel";
  // The frame count goes on while scaled time stands still. Comparing it afterwards proves that
  // the 120 frames did run and that the panel stayed up through them.
  const int frameBefore = static_cast<int>(E().Clock().frameCount);
  world.RunFrames(120);
  EXPECT_TRUE(FullyPaused()) << "it never resumes by itself";
  EXPECT_GT(static_cast<int>(E().Clock().frameCount), frameBefore);

  PressEscape();
  // IsPaused stays true while the panel is going away, so this waits for the end of its hide clip.
  // The extra frame then lets the controller copy the scale of 1.
  ASSERT_TRUE(RunUntil([&] { return !Pause().IsPaused(); }));
  world.RunFrames(1);
  EXPECT_EQ(E().Clock().timeScale, 1.0f);
  EXPECT_EQ(E().ActiveSceneIndex(), 1) << "resuming is not a restart";
}

TEST_F(PauseMenuTest, TheBackKeyDoesNotPauseWhileThePauseButtonIsOff) {
  Boot();
  Pause().pauseButton->SetEnabled(false);  // as during the continue offer
  PressEscape();
  world.RunFrames(30);
  EXPECT_FALSE(Pause().IsPaused());
}

// RESTART and MENU end the run there: its score is stored, as at any end,
// and the next scene starts at the normal pace of time.
struct WayOut {
  const char* button;
  int scene;
};
// The fixture already derives from the test base class, so the parameter comes in through the
// interface and not through TestWithParam, which would bring in that base a second time.
class PauseWayOut : public PauseMenuTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(PauseWayOut, LeavesTheRunWithItsScoreStored) {
  const WayOut way = GetParam();
  Boot();
  PlayUntilBall();
  Flow().IncreaseScore(false);
  Flow().IncreaseScore(false);
  Flow().IncreaseComboScore();
  // Two plain points and two combo points make 4. The combo has not ended by itself when the run
  // is left, so the stored score is 4 only if leaving adds it in; without that it would be 2.
  Flow().IncreaseComboScore();  // a combo of two still running
  Tap("PauseButton");
  ASSERT_TRUE(RunUntil([&] { return FullyPaused(); }));
  // Turns false when the old controller is destroyed. A restart loads scene 1 again, so neither
  // the scene index nor finding a controller would tell the new run from the old one.
  engine::Ref<InGameUIController> left(&Flow());
  Tap(way.button);
  ASSERT_TRUE(RunUntil([&] {
    // First the old run must be gone, then the target must be there: the menu's entity for scene
    // 0, a new flow controller for a restart.
    return !left && (way.scene == 0 ? E().FindByName("Menu") != nullptr : E().FindObjectOfType<InGameUIController>() != nullptr);
  }));
  EXPECT_EQ(E().ActiveSceneIndex(), way.scene);
  EXPECT_EQ(ScoreController::Score(), 4) << "two points and the running combo of two";
  ASSERT_TRUE(RunResult::Last().has_value());
  EXPECT_EQ(RunResult::Last()->score, 4);
  // The run was left at a time scale of 0, and these frames give the new scene time to settle
  // before its pace is checked.
  world.RunFrames(2);
  EXPECT_EQ(E().Clock().timeScale, 1.0f) << "the next scene is not frozen";
}

INSTANTIATE_TEST_SUITE_P(Panel, PauseWayOut,
                         ::testing::Values(WayOut{"PauseRestartButton", 1}, WayOut{"PauseMenuButton", 0}),
                         [](const auto& way) { return way.param.scene == 1 ? "Restart" : "Menu"; });

TEST_F(PauseMenuTest, TheSwitchesStoreTheSettingAndSayItInWords) {
  Boot();
  Tap("PauseButton");
  ASSERT_TRUE(RunUntil([&] { return FullyPaused(); }));
  EXPECT_EQ(CaptionOf("PauseMusicButton"), "MUSIC ON");
  EXPECT_EQ(CaptionOf("PauseSoundButton"), "SOUND ON");
  Tap("PauseMusicButton");
  EXPECT_FALSE(Settings::Music());
  // The fallback of 1 means that a missing entry would read as on, so 0 proves that the switch has
  // written the setting.
  EXPECT_EQ(prefs.GetInt("music", 1), 0) << "stored at once";
  EXPECT_EQ(CaptionOf("PauseMusicButton"), "MUSIC OFF");
  Tap("PauseSoundButton");
  EXPECT_FALSE(Settings::Sound());
  EXPECT_EQ(CaptionOf("PauseSoundButton"), "SOUND OFF");
  // Sound is switched twice, off and on again, to show that the button toggles the setting and
  // that its caption follows in both directions.
  Tap("PauseSoundButton");
  EXPECT_TRUE(Settings::Sound());
  EXPECT_EQ(CaptionOf("PauseSoundButton"), "SOUND ON");
  EXPECT_TRUE(FullyPaused()) << "switching sound does not resume";
}

}  // namespace
}  // namespace dropshaft
