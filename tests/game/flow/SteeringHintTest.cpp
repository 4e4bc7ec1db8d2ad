// The first run's steering hint, in the game scene as the game builds it:
// it stands while the run teaches, is stored as taught once the player has
// steered, and holds the view back so an idle learner keeps the ball.
#include "game/flow/SteeringHint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/application/Application.h"
#include "engine/core/Entity.h"
#include "engine/input/InputState.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/persistence/ScoreController.h"
#include "game/persistence/Settings.h"
#include "game/replay/RunDirector.h"
#include "game/scenes/GameScene.h"
#include "game/clients/Clients.h"
#include "game/world/BallController.h"
#include "game/world/InGameCameraController.h"
#include "services/testing/FakeGameServices.h"
#include "services/testing/FakeRewardedAds.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {

// Answers what kind of run this is and whether it teaches.
class TeachingDirector final : public RunDirector {
 public:
  RunKind CurrentRun() const override { return kind; }
  bool TeachesSteering() const override { return teaches; }
  void StoreDailyScore(int) override {}
  std::string DailyDate() const override { return "2026-12-25"; }
  std::optional<int> DailyBest() const override { return std::nullopt; }
  void PlayDailyNext() override {}
  std::optional<int> BestReplayScore() const override { return std::nullopt; }
  void WatchBestNext() override {}

  RunKind kind = RunKind::Normal;
  bool teaches = true;
};

void ForgetProcessState() {
  Velmora::Singletons::Clear();
  Settings::ForgetForTesting();
  ScoreController::ForgetForTesting();
}

class SteeringHintTest : public ::testing::Test {
 protected:
  SteeringHintTest() {
    ForgetProcessState();
    world.Engine().App().SetIsEditor(true);  // the keys steer
    world.Engine().RegisterScene(1, scenes::BuildGameScene);
  }
  ~SteeringHintTest() override { ForgetProcessState(); }

  void Boot() {
    world.Engine().BootScene(1);
    world.RunFrames(30);
  }
  SteeringHint& Hint() { return *world.Engine().FindObjectOfType<SteeringHint>(); }
  float HintAlpha() {
    engine::Entity* root = world.Engine().FindByName("SteeringHint");
    return root->ActiveInHierarchy() ? root->GetComponent<engine::CanvasGroup>()->alpha : 0.0f;
  }
  bool BallExists() { return world.Engine().FindObjectOfType<BallController>() != nullptr; }
  std::string Caption() { return world.Engine().FindByName("SteeringCaption")->GetComponent<engine::Text>()->text; }
  void Steer(float seconds) {
    world.Input().HoldKey(engine::Key::Right, true);
    world.Input().SetAxis(1.0f);
    world.RunFrames(static_cast<int>(seconds * 60.0f));
    world.Input().HoldKey(engine::Key::Right, false);
    world.Input().SetAxis(0.0f);
  }

  engine::PrefsStore prefs;
  engine::ScopedPlayerPrefs prefsScope{prefs};
  services::FakeGameServices services;
  services::FakeRewardedAds ads;
  ScopedClients clients{&services, &ads};
  TeachingDirector director;
  ScopedRunDirector useDirector{&director};
  testing_support::TestWorld world;
  engine::AnimationSystem animation{world.Engine()};
  engine::UiSystem ui{world.Engine()};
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
  EXPECT_EQ(world.Engine().FindObjectOfType<InGameCameraController>()->GraceLeft(), 0.0f);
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
