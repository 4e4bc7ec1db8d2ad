/*
 * Drives the in-game UI controller through whole runs in a cut-down scene: the run ends, its score
 * is stored, and the controller either offers a continue or fades to the menu. The fixture's
 * settings are read when Boot builds the scene, which also fills the raw pointers to its objects.
 * Tests then advance frames, press buttons and answer the ads double, and read back states, texts,
 * animators and recorded service calls. The scoring tests use the same scene for points, combos
 * and achievement requests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FlowTestKit.h"
#include "engine/render/Camera.h"
#include "game/clients/GPGSIds.h"
#include "game/flow/InGameUIController.h"
#include "game/flow/PauseController.h"
#include "game/flow/RunResult.h"
#include "game/world/BallController.h"
#include "game/world/BallSpawnController.h"
#include "game/world/InGameCameraController.h"

namespace {
using dropshaft::GPGSIds;
using dropshaft::InGameUIController;
using dropshaft::ScoreController;
using services::ShowResult;
using State = dropshaft::InGameUIController::State;
using flow_test::FlowEnvironment;

// What the continue's template places: it brings its ball at once, so the
// run goes on without the spawn effect of the real spawner.
class PlacedBySpawnTemplate : public engine::Component {};

// Marks the menu scene.
class MenuMarker : public engine::Component {};

// The game scene, cut down to what the flow works with: a camera that does
// not scroll by itself, the pause button, the score texts with their
// animators, the fade, the continue offer and a ball.
class InGameFlowTest : public ::testing::Test {
 protected:
  InGameFlowTest() {
    env.services.SetAuthenticated(true);
    env.Engine().RegisterScene(0, [](engine::Engine& e) { e.CreateEntity("Menu").AddComponent<MenuMarker>(); });
    // The builder captures the fixture, so each load of scene 1 counts itself and points camera,
    // pause, ui and ball at the new objects.
    env.Engine().RegisterScene(1, [this](engine::Engine& e) {
      ++gameLoads;
      Build(e);
    });
  }

  void Build(engine::Engine& e) {
    engine::Entity& cam = e.CreateEntity("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>().orthographicSize = 5;
    cam.GetTransform().SetPosition({0, cameraY, -10});
    camera = &cam.AddComponent<dropshaft::InGameCameraController>();

    pause = &e.CreateEntity("Pause").AddComponent<dropshaft::PauseController>();
    pause->pauseButton = &flow_test::MakeButton(e, "PauseButton");

    engine::Entity& root = e.CreateEntity("InGameUI");
    ui = &root.AddComponent<InGameUIController>();
    // The placeholder is filled in by the controller; a score of 0 shows as "0".
    ui->scoreText = &flow_test::MakeText(e, "Score", "{0}");
    flow_test::AddAnimator(ui->scoreText->GetEntity(), flow_test::TextController());
    ui->comboScoreText = &flow_test::MakeText(e, "Combo", comboTemplate);
    flow_test::AddAnimator(ui->comboScoreText->GetEntity(), flow_test::TextController());
    ui->fadeAnimator = &flow_test::MakeAnimator(e, "Fade", flow_test::FadeController(0.1f));
    ui->continueAnimator = &flow_test::MakeAnimator(e, "Continue", flow_test::ContinueController(offerSeconds));
    ui->continueButton = &flow_test::MakeButton(e, "ContinueButton");
    ui->restartButton = &flow_test::MakeButton(e, "RestartButton");
    ui->comeBackDuration = 0.5f;
    ui->gameId = "game-42";
    ui->rewardAdId = "rewardedVideo";
    ui->scoreAddInterval = scoreAddInterval;
    // The ball component added here is what ends Dead() after a continue, with no spawner in
    // between.
    ui->ballSpawnTemplate = [](engine::Entity& spawned) {
      spawned.AddComponent<PlacedBySpawnTemplate>();
      spawned.AddComponent<dropshaft::BallController>();
    };
    ball = &AddBall(e, ballY);
  }

  static engine::Entity& AddBall(engine::Engine& e, float y) {
    engine::Entity& b = e.CreateEntity("Ball");
    b.GetTransform().SetPosition({0.5f, y, 0});
    b.AddComponent<dropshaft::BallController>();
    return b;
  }

  void Boot() {
    env.Engine().BootScene(1);
    env.Frame(2);
  }
  // Destroys the ball and runs until the end of the run has been decided.
  void EndRun() {
    // Looks up every ball instead of using the ball pointer, because a continue brings one that
    // the fixture holds no pointer to. Don't use that pointer after this call.
    for (auto* b : env.Engine().FindObjectsOfType<dropshaft::BallController>()) engine::Destroy(b->GetEntity());
    // Leaving HIDDEN means the end was decided: VISIBLE with an offer, EXITING without one. A
    // failed ASSERT returns only from this helper, so tests that depend on one of the two check it
    // themselves.
    ASSERT_TRUE(env.world.RunUntil([&] { return ui->GetState() != State::HIDDEN; }, 200));
  }
  bool RunUntil(const std::function<bool()>& done, int frames = 600) { return env.world.RunUntil(done, frames); }
  // Keeps the order of the calls, so comparing with a list checks the sequence as well as the ids.
  std::vector<std::string> Requested(std::string_view method) const {
    std::vector<std::string> ids;
    for (const auto& call : env.services.CallsOf(method)) ids.push_back(call.id);
    return ids;
  }

  FlowEnvironment env;
  // The settings from here to comboTemplate take effect when the scene is built, so a test sets
  // them before Boot. Later changes have to go to the live object, as with scoreAddInterval on ui.
  float cameraY = -30.0f;
  float ballY = -27.5f;
  float offerSeconds = 5.0f;
  float scoreAddInterval = 0.5f;
  std::string comboTemplate = "x{0}";
  // 1 after Boot and 2 after a restart.
  int gameLoads = 0;
  // These pointers belong to the game scene loaded last and must not be followed once the menu has
  // replaced it.
  dropshaft::InGameCameraController* camera = nullptr;
  dropshaft::PauseController* pause = nullptr;
  InGameUIController* ui = nullptr;
  engine::Entity* ball = nullptr;
};

TEST_F(InGameFlowTest, StartsHiddenShowsScoreZeroAndRegisters) {
  // With the client not yet initialised, the controller has to do it exactly once, with the game
  // id that Build set.
  env.ads.SetInitialized(false);
  Boot();
  EXPECT_EQ(ui->GetState(), State::HIDDEN);
  EXPECT_EQ(ui->scoreText->text, "0");
  EXPECT_EQ(ui->comboScoreText->text, "x{0}") << "the combo text is left as the scene made it";
  EXPECT_EQ(Velmora::Singletons::Get<InGameUIController>(), ui);
  ASSERT_EQ(env.ads.CallsOf("Initialize").size(), 1u);
  EXPECT_EQ(env.ads.CallsOf("Initialize")[0].argument, "game-42");
  EXPECT_FALSE(env.ads.CallsOf("Initialize")[0].flag) << "test mode off";
  EXPECT_TRUE(env.ads.HasListener(ui));
}

TEST_F(InGameFlowTest, LeavesTheRegistryAndTheAdsClientWhenItsSceneGoes) {
  Boot();
  // Converted while the controller is alive; after the scene change the address serves only for
  // comparison.
  const services::RewardedAdsListener* listener = ui;
  env.Engine().LoadScene(0);
  env.Frame();
  EXPECT_FALSE(env.ads.HasListener(listener));
  EXPECT_FALSE(Velmora::Singletons::Has<InGameUIController>());
  // A finished video would raise achievements if the controller were still listening, so the count
  // of 0 below shows that it is not.
  env.ads.QueueFinished("rewardedVideo", ShowResult::Finished);
  env.Frame();  // nobody hears it
  EXPECT_EQ(env.services.CountOf("IncrementAchievement"), 0u);
}

TEST_F(InGameFlowTest, TheRunEndsAfterTheThresholdWithoutBallOrSpawner) {
  Boot();
  env.Frame(120);
  EXPECT_EQ(ui->GetState(), State::HIDDEN) << "a ball is alive";
  ball->GetTransform().SetPosition({0, -29.25f, 0});
  // The frame lets the controller see the new height before the ball is destroyed; LastKnownBallY
  // must still give -29.25 afterwards.
  env.Frame();
  engine::Destroy(*ball);
  // Clock time is converted to steps of 0.016 s. One second is 1 / 0.016 = 62.5 steps, hence the
  // expected 63 with a tolerance of 2.
  const int stepsBefore = static_cast<int>(env.Engine().Clock().time / 0.016);
  ASSERT_TRUE(env.world.RunUntil([&] { return ui->Dead(); }, 200));
  const int steps = static_cast<int>(env.Engine().Clock().time / 0.016) - stepsBefore;
  EXPECT_NEAR(steps, 63, 2) << "one second of physics steps";
  EXPECT_FLOAT_EQ(ui->LastKnownBallY(), -29.25f);
  EXPECT_FALSE(pause->pauseButton->Enabled()) << "the pause button is switched off";
  EXPECT_TRUE(pause->pauseButton->GetEntity().ActiveSelf());
}

TEST_F(InGameFlowTest, ARunEndingInAComboStoresScoreAndPendingPointsOnly) {
  scoreAddInterval = 100.0f;  // keep points pending until the run ends
  env.ads.SetReady(true);
  Boot();
  // Traced through: four points make the score 4, a closed combo of 2 leaves 2 pending, and three
  // rounds of combo plus point bring the score to 7 and the running combo to 3. What gets stored
  // is 7 + 2 = 9.
  for (int i = 0; i < 4; ++i) ui->IncreaseScore(true);
  ui->IncreaseComboScore();
  ui->IncreaseComboScore();
  ui->EndCombo();  // 2 pending
  for (int i = 0; i < 3; ++i) {
    ui->IncreaseComboScore();
    ui->IncreaseScore(true);
  }
  ASSERT_EQ(ui->Score(), 7);
  ASSERT_EQ(ui->ScoreToAdd(), 2);
  ASSERT_EQ(ui->ComboScore(), 3);

  EndRun();
  EXPECT_EQ(ScoreController::Score(), 9) << "score plus pending points, not the running combo";
  ASSERT_TRUE(dropshaft::RunResult::Last().has_value());
  EXPECT_EQ(dropshaft::RunResult::Last()->score, 9) << "the menu is told what was stored";
  ASSERT_EQ(env.services.CallsOf("ReportScore").size(), 1u);
  EXPECT_EQ(env.services.CallsOf("ReportScore")[0].value, 9);
  // The running combo of 3 joins the 2 pending points only after the store, which is why 9 is
  // stored although 5 points are now waiting.
  EXPECT_EQ(ui->ScoreToAdd(), 5) << "the combo is closed after storing";
  EXPECT_EQ(ui->ComboScore(), 0);

  // The five points are counted up on screen during the offer, not stored.
  ui->scoreAddInterval = 0.1f;
  // Five points at 0.1 s each take about 30 frames, well inside both the limit and the offer of 5
  // s. The screen ends at 7 + 5 = 12.
  ASSERT_TRUE(RunUntil([&] { return ui->ScoreToAdd() == 0; }, 120));
  EXPECT_EQ(ui->Score(), 12);
  EXPECT_EQ(ui->scoreText->text, "12");
  EXPECT_EQ(ScoreController::Score(), 9);

  // The run stands for 9 wherever it is kept: leaving the game during the
  // offer does not store the points counted up since.
  EXPECT_EQ(ui->RunScore(), 9);
  // Called on the controller directly. Both handlers must store the run's 9, not the 12 on screen.
  ui->OnApplicationFocus(false);
  ui->OnApplicationPause(true);
  EXPECT_EQ(ScoreController::Score(), 9);
  EXPECT_EQ(env.services.CallsOf("ReportScore").back().value, 9);
}

TEST_F(InGameFlowTest, ThreeContinuesPerSceneLoadThenTheEndGoesToTheMenu) {
  env.ads.SetReady(true);
  Boot();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    EndRun();
    ASSERT_EQ(ui->GetState(), State::VISIBLE);
    // The animator may already have consumed the trigger by now, so either sign of the offer is
    // accepted.
    EXPECT_TRUE(ui->continueAnimator->IsTriggerSet("Show") || ui->continueAnimator->IsInState("Offer"));
    // The animator leads from "Hide" back to "Hidden" only out of "Offer", so the press waits
    // until that state is reached.
    ASSERT_TRUE(RunUntil([&] { return ui->continueAnimator->IsInState("Offer"); }, 5));
    ui->continueButton->OnPointerClick();
    EXPECT_EQ(ui->GetState(), State::WATCHING_AD);
    EXPECT_EQ(ui->WatchedAds(), round);
    ASSERT_TRUE(RunUntil([&] { return ui->GetState() == State::HIDDEN; }, 5));
    // HIDDEN returns before the run is alive again: Dead() stays true through the glide of 0.5 s,
    // about 30 frames. Ending the next round earlier would find no ball to destroy.
    ASSERT_TRUE(RunUntil([&] { return !ui->Dead(); }, 60)) << "a new spawner after the glide";
  }
  EXPECT_EQ(env.ads.CountOf("Show"), 3u);

  EndRun();
  // A video is still ready here, so only the three already watched can be the reason that VISIBLE
  // is skipped.
  EXPECT_EQ(ui->GetState(), State::EXITING) << "no offer after the limit";
  EXPECT_TRUE(ui->continueAnimator->IsInState("Hidden"));
  ASSERT_TRUE(RunUntil([&] { return env.Engine().ActiveSceneIndex() == 0; }, 60));
  EXPECT_NE(env.Engine().FindObjectOfType<MenuMarker>(), nullptr);
  EXPECT_EQ(env.ads.CountOf("Show"), 3u);
}

TEST_F(InGameFlowTest, WithoutAReadyVideoTheRunFadesToTheMenu) {
  env.ads.SetReady(false);
  Boot();
  EndRun();
  // The end goes from HIDDEN straight to EXITING, without passing through an offer.
  EXPECT_EQ(ui->GetState(), State::EXITING);
  EXPECT_TRUE(ui->fadeAnimator->IsTriggerSet("FadeOut") || ui->fadeAnimator->IsInState("Fading"));
  ASSERT_TRUE(RunUntil([&] { return env.Engine().ActiveSceneIndex() == 0; }, 60));
}

TEST_F(InGameFlowTest, AnExpiredOfferFadesToTheMenu) {
  env.ads.SetReady(true);
  // About 30 frames, so "Expired" is reached within the 60 allowed below. Set before Boot because
  // Build hands it to the animator.
  offerSeconds = 0.5f;
  Boot();
  EndRun();
  ASSERT_TRUE(RunUntil([&] { return ui->continueAnimator->IsInState("Expired"); }, 60));
  // The controller may notice the expired animator only in the following frame, so it is given one
  // before its state is checked.
  env.Frame();
  EXPECT_EQ(ui->GetState(), State::EXITING);
  ASSERT_TRUE(RunUntil([&] { return env.Engine().ActiveSceneIndex() == 0; }, 60));
}

TEST_F(InGameFlowTest, TheBackKeyDoesNothingInPlayAndRestartsDuringTheOffer) {
  env.ads.SetReady(true);
  Boot();
  env.world.Input().PressKey(engine::Key::Escape);
  // The fade lasts only 0.1 s, so 30 frames would have carried the animator out of "Clear" had the
  // key started it.
  env.Frame(30);
  EXPECT_EQ(ui->GetState(), State::HIDDEN);
  EXPECT_TRUE(ui->fadeAnimator->IsInState("Clear"));
  ui->restartButton->OnPointerClick();  // the restart button alike
  env.Frame(30);
  EXPECT_EQ(ui->GetState(), State::HIDDEN);
  EXPECT_EQ(env.Engine().RequestedScene(), std::nullopt);

  EndRun();
  ASSERT_EQ(ui->GetState(), State::VISIBLE);
  env.world.Input().PressKey(engine::Key::Escape);
  env.Frame();
  EXPECT_EQ(ui->GetState(), State::EXITING);
  // The load counter is needed because the active scene index is 1 both before and after a
  // restart.
  ASSERT_TRUE(RunUntil([&] { return gameLoads == 2; }, 60)) << "the game scene loads again";
  EXPECT_EQ(env.Engine().ActiveSceneIndex(), 1);
  // Build has pointed ui at the new scene's controller by now, so the state and the ad count read
  // here are those of the new one.
  EXPECT_EQ(ui->GetState(), State::HIDDEN) << "a fresh controller";
  EXPECT_EQ(ui->WatchedAds(), 0);
}

TEST_F(InGameFlowTest, TheRestartButtonActsOnlyWhileTheOfferIsUp) {
  env.ads.SetReady(true);
  // A held show gets no answer, which keeps the controller in WATCHING_AD for all the presses
  // below.
  env.ads.HoldShows();
  Boot();
  EndRun();
  ui->continueButton->OnPointerClick();
  ASSERT_EQ(ui->GetState(), State::WATCHING_AD);
  ui->restartButton->OnPointerClick();
  env.world.Input().PressKey(engine::Key::Escape);
  env.Frame(20);
  EXPECT_EQ(ui->GetState(), State::WATCHING_AD) << "neither restarts while the video plays";
  ui->continueButton->OnPointerClick();
  EXPECT_EQ(ui->WatchedAds(), 1) << "the continue button counts only in the offer";
}

TEST_F(InGameFlowTest, LosingFocusOrPausingStoresTheScoreWithoutPendingPoints) {
  scoreAddInterval = 100.0f;
  Boot();
  // Seven points and a closed combo of 3 keep the two amounts apart: a store that included the
  // pending points would give 10.
  for (int i = 0; i < 7; ++i) ui->IncreaseScore(true);
  for (int i = 0; i < 3; ++i) ui->IncreaseComboScore();
  ui->EndCombo();
  ASSERT_EQ(ui->ScoreToAdd(), 3);

  env.Engine().NotifyFocus(false);
  // Unlike the end of a run, which adds pending points, losing focus stores the bare score.
  EXPECT_EQ(ScoreController::Score(), 7);
  EXPECT_FALSE(dropshaft::RunResult::TakeUnshown().has_value()) << "a store on focus loss does not end the run";
  EXPECT_EQ(env.services.CountOf("ReportScore"), 1u);
  env.Engine().NotifyFocus(true);
  EXPECT_EQ(env.services.CountOf("ReportScore"), 1u) << "regaining focus does nothing";

  // One more point makes 8, so the store on pause can be told from the earlier one of 7.
  ui->IncreaseScore(false);
  env.Engine().NotifyPause(true);
  EXPECT_EQ(ScoreController::Score(), 8);
  EXPECT_EQ(env.services.CountOf("ReportScore"), 2u);
}

// Runs one test body for each result that is not a finished video, on the same scene as the other
// flow tests.
class FailedVideoTest : public InGameFlowTest, public ::testing::WithParamInterface<ShowResult> {};

TEST_P(FailedVideoTest, AFailedOrSkippedVideoFadesToTheMenu) {
  env.ads.SetReady(true);
  // Sets the answer in advance, so the show started by the press is answered with it without a
  // release by the test.
  env.ads.AnswerShowsWith(GetParam());
  Boot();
  EndRun();
  ui->continueButton->OnPointerClick();
  ASSERT_TRUE(RunUntil([&] { return ui->GetState() != State::WATCHING_AD; }, 5));
  EXPECT_EQ(ui->GetState(), State::EXITING);
  EXPECT_EQ(ui->WatchedAds(), 1) << "the press counts whatever the result";
  EXPECT_EQ(env.services.CountOf("IncrementAchievement"), 0u);
  // The button switched off at the end of the run stays off, whereas a finished video switches it
  // on again.
  EXPECT_FALSE(pause->pauseButton->Enabled());
  ASSERT_TRUE(RunUntil([&] { return env.Engine().ActiveSceneIndex() == 0; }, 60));
}

// The generator names the cases. A further result needs a name of its own there: anything but
// Failed is called "Skipped", and googletest requires unique names.
INSTANTIATE_TEST_SUITE_P(FailedAndSkipped, FailedVideoTest, ::testing::Values(ShowResult::Failed, ShowResult::Skipped),
                         [](const ::testing::TestParamInfo<ShowResult>& result) {
                           return std::string(result.param == ShowResult::Failed ? "Failed" : "Skipped");
                         });

TEST_F(InGameFlowTest, AFinishedVideoGlidesBackAndSpawnsAtTheLastBallHeight) {
  env.ads.SetReady(true);
  env.ads.HoldShows();
  Boot();
  // Both coordinates differ from the defaults on purpose: the new ball must take over the height
  // of -12.5 but not the x of 1.5.
  ball->GetTransform().SetPosition({1.5f, -12.5f, 0});
  // Gives the controller a frame to record the height while the ball still exists.
  env.Frame();
  EndRun();
  ui->continueButton->OnPointerClick();
  // Checked before another frame runs, since the animator could consume the trigger in it.
  EXPECT_TRUE(ui->continueAnimator->IsTriggerSet("Hide"));
  ASSERT_EQ(env.ads.HeldShows(), 1u);
  ASSERT_EQ(env.ads.CallsOf("Show")[0].argument, "rewardedVideo");
  const float fromY = camera->GetEntity().GetTransform().Position().y;

  // The show is answered here and the outcome is checked one frame later.
  env.ads.ReleaseShow(ShowResult::Finished);
  env.Frame();
  EXPECT_EQ(ui->GetState(), State::HIDDEN);
  EXPECT_TRUE(pause->pauseButton->Enabled());
  // The comparison includes the order of the three requests, so reordering them in the controller
  // fails here.
  EXPECT_EQ(Requested("IncrementAchievement"),
            (std::vector<std::string>{GPGSIds::achievement_ad_watcher, GPGSIds::achievement_pledger,
                                      GPGSIds::achievement_donator}));
  for (const auto& call : env.services.CallsOf("IncrementAchievement")) EXPECT_EQ(call.value, 1);
  EXPECT_TRUE(ui->Dead()) << "the death test waits for the glide";

  // 15 frames are a quarter of a second, half of the 0.5 s glide: the camera must be strictly
  // between its start and the ball's height, and nothing may have spawned yet.
  env.Frame(15);
  const float midY = camera->GetEntity().GetTransform().Position().y;
  EXPECT_GT(midY, fromY);
  EXPECT_LT(midY, -12.5f);
  EXPECT_EQ(env.Engine().FindObjectOfType<PlacedBySpawnTemplate>(), nullptr);

  // About 15 frames of the glide are left, so 40 leave room for the spawn at its end.
  ASSERT_TRUE(RunUntil([&] { return env.Engine().FindObjectOfType<PlacedBySpawnTemplate>() != nullptr; }, 40));
  const engine::Vector3 at = env.Engine().FindObjectOfType<PlacedBySpawnTemplate>()->GetEntity().GetTransform().Position();
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  EXPECT_FLOAT_EQ(at.y, -12.5f);
  EXPECT_FLOAT_EQ(at.z, 0.0f);
  EXPECT_FALSE(ui->Dead());
  EXPECT_NEAR(camera->GetEntity().GetTransform().Position().y, -12.5f, 0.1f)
      << "the glide's last eased step, just short of the height";
}

TEST_F(InGameFlowTest, ASpawnerKeepsTheRunAlive) {
  Boot();
  // Held still (never started), so it stays a spawner for as long as the test runs.
  env.Engine().CreateEntity("Spawner").AddComponent<dropshaft::BallSpawnController>().SetEnabled(false);
  engine::Destroy(*ball);
  // Two seconds of frames, twice the time after which a run without ball or spawner ends.
  env.Frame(120);
  EXPECT_EQ(ui->GetState(), State::HIDDEN);
  EXPECT_FALSE(ui->Dead());
}

// ---- scoring ----

class ScoringTest : public InGameFlowTest {
 protected:
  engine::Animator& ScoreAnimator() { return *ui->scoreText->GetEntity().GetComponent<engine::Animator>(); }
  engine::Animator& ComboAnimator() { return *ui->comboScoreText->GetEntity().GetComponent<engine::Animator>(); }
  // Adds points without a pop and does nothing when the target is already reached. Each point also
  // makes its achievement requests, so callers clear the recorded calls before looking at a single
  // point.
  void ScoreTo(int target) {
    while (ui->Score() < target) ui->IncreaseScore(false);
  }
};

TEST_F(ScoringTest, APointUpdatesTheTextAndPopsOnRequest) {
  Boot();
  ui->IncreaseScore(true);
  EXPECT_EQ(ui->scoreText->text, "1");
  EXPECT_TRUE(ScoreAnimator().IsTriggerSet("Pop"));
  env.Frame();
  // Returns the animator to the state from which "Pop" starts, so the next check depends only on
  // whether the second point sets the trigger.
  ScoreAnimator().Play("Idle");
  ui->IncreaseScore(false);
  EXPECT_EQ(ui->scoreText->text, "2");
  EXPECT_FALSE(ScoreAnimator().IsTriggerSet("Pop"));
  ui->FadeOut();
  EXPECT_TRUE(ScoreAnimator().IsTriggerSet("FadeOut"));
}

TEST_F(ScoringTest, TheComboShowsFromTwoAndItsPointsAreAddedOneByOne) {
  Boot();
  ui->IncreaseComboScore();
  EXPECT_EQ(ui->comboScoreText->text, "x{0}") << "a combo of 1 changes nothing on screen";
  EXPECT_FALSE(ComboAnimator().IsTriggerSet("Pop"));
  for (int i = 2; i <= 5; ++i) {
    ui->IncreaseComboScore();
    EXPECT_EQ(ui->comboScoreText->text, "x" + std::to_string(i));
    EXPECT_TRUE(ComboAnimator().IsTriggerSet("Pop"));
    // No frame runs in this loop, so the trigger would stay set; the reset makes every step prove
    // its own pop.
    ComboAnimator().ResetTrigger("Pop");
  }
  ui->EndCombo();
  EXPECT_EQ(ui->ScoreToAdd(), 5);
  EXPECT_EQ(ui->ComboScore(), 0);
  EXPECT_TRUE(ComboAnimator().IsTriggerSet("FadeOut"));

  // One point every 0.5 s of frame time (30 frames of 1/60 s), without a pop.
  std::vector<int> pointFrames;
  int last = ui->Score();
  // Five points at 30 frames each need about 150 frames; the limit of 200 ends the loop if the
  // points stop coming.
  for (int frame = 1; frame <= 200 && ui->ScoreToAdd() > 0; ++frame) {
    env.Frame();
    if (ui->Score() != last) {
      // Each change must be a single point, so paying out the whole combo at once fails here.
      EXPECT_EQ(ui->Score(), last + 1);
      last = ui->Score();
      pointFrames.push_back(frame);
    }
  }
  ASSERT_EQ(pointFrames.size(), 5u);
  // Compares the gaps between points and leaves the frame of the first one open; one frame of
  // tolerance absorbs rounding in the summed frame times.
  for (std::size_t i = 1; i < pointFrames.size(); ++i) EXPECT_NEAR(pointFrames[i] - pointFrames[i - 1], 30, 1);
  EXPECT_EQ(ui->scoreText->text, "5");
  EXPECT_TRUE(ScoreAnimator().IsInState("Idle")) << "added combo points do not pop";
}

TEST_F(ScoringTest, ABrokenOffComboOfOneStaysCounted) {
  Boot();
  ui->IncreaseComboScore();
  ui->EndCombo();
  // EndCombo neither pays out nor clears a combo of 1, so the next increase makes it 2 and shows
  // "x2" below.
  EXPECT_EQ(ui->ComboScore(), 1);
  EXPECT_EQ(ui->ScoreToAdd(), 0);
  EXPECT_FALSE(ComboAnimator().IsTriggerSet("FadeOut"));
  ui->IncreaseComboScore();
  EXPECT_EQ(ui->comboScoreText->text, "x2");
}

TEST_F(ScoringTest, TheAchievementRequestsOfEachPointFollowTheThresholds) {
  Boot();
  const std::string hard = GPGSIds::achievement_try_hard, harder = GPGSIds::achievement_try_harder,
                    first = GPGSIds::achievement_first_steps, easy = GPGSIds::achievement_easy_peasy,
                    pro = GPGSIds::achievement_almost_pro, champion = GPGSIds::achievement_champion;
  struct Case {
    int score;
    std::vector<std::string> unlocks;
  };
  // Each list holds what one point requests, in order. Reached thresholds are requested again with
  // every point, so 150 repeats the unlocks of 50 and 100, and 161 repeats those of 150. The
  // try-hard pair comes first, which puts the one added at 200 in second place.
  const std::vector<Case> cases = {
      {49, {}},
      {50, {first}},
      {99, {first}},
      {100, {hard, first}},
      {150, {hard, first, easy}},
      {161, {hard, first, easy}},
      {200, {hard, harder, first, easy}},
      {300, {hard, harder, first, easy, pro}},
      {500, {hard, harder, first, easy, pro, champion}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // Stops one short, clears the log and then scores once: for 150, it goes to 149 and records
    // only the last point. The cases must rise, because the score is carried from one to the next.
    ScoreTo(c.score - 1);
    env.services.ClearCalls();
    ui->IncreaseScore(true);
    EXPECT_EQ(Requested("UnlockAchievement"), c.unlocks);
    for (const auto& call : env.services.CallsOf("UnlockAchievement")) EXPECT_FALSE(call.hasCallback);
  }
}

TEST_F(ScoringTest, AfterAContinueTheTryHardAchievementsAreOutOfReach) {
  env.ads.SetReady(true);
  Boot();
  EndRun();
  ui->continueButton->OnPointerClick();
  ASSERT_TRUE(RunUntil([&] { return ui->GetState() == State::HIDDEN; }, 5));
  ASSERT_EQ(ui->WatchedAds(), 1);
  // The point from 199 to 200 would request four unlocks in a run without a continue; after one
  // watched video only the two that do not depend on it remain.
  ScoreTo(199);
  env.services.ClearCalls();
  ui->IncreaseScore(true);
  EXPECT_EQ(Requested("UnlockAchievement"),
            (std::vector<std::string>{GPGSIds::achievement_first_steps, GPGSIds::achievement_easy_peasy}));
}

TEST_F(ScoringTest, ATemplateFmtRejectsIsShownAsItIsAndLoggedOnce) {
  // An opening brace without its closing one is not a valid format string for fmt.
  comboTemplate = "x{";
  Boot();
  // A combo of 1 shows nothing, so the template is needed at 2, 3 and 4; three uses must still
  // give one report.
  for (int i = 0; i < 4; ++i) ui->IncreaseComboScore();
  EXPECT_EQ(ui->comboScoreText->text, "x{");
  EXPECT_EQ(ui->ComboScore(), 4) << "the counter goes on";
  int reports = 0;
  // Counts only lines that quote the template, so unrelated errors do not affect the result.
  for (const std::string& line : env.world.Log().Texts(engine::LogLevel::Error))
    if (line.find("\"x{\"") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

}  // namespace
