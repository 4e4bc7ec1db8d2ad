// The first run's steering hint, in the game scene as the game builds it:
// it stands while the run teaches, is stored as taught once the player has
// steered, and holds the view back so an idle learner keeps the ball.
#include "game/flow/SteeringHint.h"

#include <gtest/gtest.h>

#include <string>

#include "GameSceneFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/world/BallController.h"
#include "game/world/InGameCameraController.h"

namespace dropshaft {
namespace {

class SteeringHintTest : public testing_game::GameSceneFixture {
 protected:
  SteeringHintTest() { director.teaches = true; }

  SteeringHint& Hint() { return *E().FindObjectOfType<SteeringHint>(); }
  float HintAlpha() {
    engine::Entity& root = Named("SteeringHint");
    return root.ActiveInHierarchy() ? root.GetComponent<engine::CanvasGroup>()->alpha : 0.0f;
  }
  bool BallExists() { return E().FindObjectOfType<BallController>() != nullptr; }
  std::string Caption() { return Get<engine::Text>("SteeringCaption").text; }
  void Steer(float seconds) {
    world.Input().HoldKey(engine::Key::Right, true);
    world.Input().SetAxis(1.0f);
    world.RunFrames(static_cast<int>(seconds * 60.0f));
    world.Input().HoldKey(engine::Key::Right, false);
    world.Input().SetAxis(0.0f);
  }
};

TEST_F(SteeringHintTest, StandsWhileTheModeIsUntaughtAndIsStoredOnceThePlayerHasSteered) {
  Settings::SetInputMode(InputMode::TAP_N_HOLD);
  Boot();
  EXPECT_TRUE(Hint().Teaching());
  EXPECT_GT(HintAlpha(), 0.9f) << "the hint is up in the play area";
  EXPECT_NE(Caption().find("A / D"), std::string::npos) << "a desktop is taught its keys: " << Caption();

  Steer(0.3f);  // a tap of the key is not yet steering
  EXPECT_TRUE(Hint().Teaching());
  EXPECT_FALSE(Settings::TapnHoldModeIntroduced());
  EXPECT_EQ(prefs.GetInt("tapnholdModeIntroduced", 0), 0);

  Steer(0.5f);
  EXPECT_TRUE(Hint().Taught());
  EXPECT_TRUE(Settings::TapnHoldModeIntroduced());
  EXPECT_EQ(prefs.GetInt("tapnholdModeIntroduced", 0), 1) << "the flag is stored at once";
  EXPECT_FALSE(Settings::TiltModeIntroduced()) << "only the mode in force is taught";
  world.RunFrames(40);
  EXPECT_LT(HintAlpha(), 0.01f) << "the hint has faded away";
}

TEST_F(SteeringHintTest, ARunThatDoesNotTeachShowsNothing) {
  director.teaches = false;
  Boot();
  EXPECT_FALSE(Hint().Teaching());
  EXPECT_EQ(HintAlpha(), 0.0f);
  EXPECT_EQ(E().FindObjectOfType<InGameCameraController>()->GraceLeft(), 0.0f);
}

TEST_F(SteeringHintTest, AWatchedTaughtRunShowsTheHintButStoresNoFlag) {
  director.kind = RunKind::Watch;
  Settings::SetInputMode(InputMode::TAP_N_HOLD);
  Boot();
  EXPECT_GT(HintAlpha(), 0.9f) << "the replay of a taught run shows what the player saw";
  Steer(1.0f);
  EXPECT_TRUE(Hint().Taught());
  EXPECT_FALSE(Settings::TapnHoldModeIntroduced()) << "watching teaches the watcher's own mode nothing";
}

// An idle first run: without the grace the view leaves the resting ball
// behind about five and a half seconds after the scene starts; with it the
// ball is still there when the grace is over, and the run still ends.
class SteeringGrace : public SteeringHintTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SteeringGrace, AnIdleLearnerKeepsTheBallThroughIt) {
  director.teaches = GetParam();
  Boot();
  ASSERT_TRUE(world.RunUntil([&] { return BallExists(); }, 300));
  int framesWithBall = 0;
  while (BallExists() && framesWithBall < 60 * 20) {
    world.RunFrames(1);
    ++framesWithBall;
  }
  if (GetParam())
    EXPECT_GT(framesWithBall, 60 * 6) << "the ball outlives the hint's six seconds of grace";
  else
    EXPECT_LT(framesWithBall, 60 * 6) << "a run that teaches nothing keeps the shaft's pace";
  EXPECT_LT(framesWithBall, 60 * 20) << "after the grace an idle run ends as any other";
}

INSTANTIATE_TEST_SUITE_P(Runs, SteeringGrace, ::testing::Bool(),
                         [](const auto& run) { return run.param ? "Teaching" : "NotTeaching"; });

}  // namespace
}  // namespace dropshaft
