#include <gtest/gtest.h>

#include <optional>

#include "FlowTestKit.h"
#include "engine/audio/AudioClip.h"
#include "game/flow/RunResult.h"
#include "game/flow/RunResultDisplay.h"
#include "game/sound/AudioController.h"

namespace {
using dropshaft::RunResult;
using dropshaft::RunResultDisplay;
using dropshaft::ScoreController;

constexpr int kFanfare = 8;

// The menu's result texts, the celebration and a sound table with the
// fanfare, built as a menu visit builds them; the display acts on the
// first frame.
class MenuAfterARun : public ::testing::Test {
 protected:
  void Visit() {
    engine::Engine& e = env.Engine();
    engine::Entity& audioEntity = e.CreateEntity("Audio");
    audio = &audioEntity.AddComponent<dropshaft::AudioController>();
    audio->sounds.push_back(dropshaft::Sound{
        .id = kFanfare, .audio = engine::AudioClip::FromFloat("fanfare", 8000, 1, std::vector<float>(4000)),
        .volumeScale = 1.0f});
    score = &flow_test::MakeText(e, "LastScoreText", "SCORE {0}");
    newBest = &flow_test::MakeText(e, "NewBestText", "NEW BEST!");
    engine::AnimatorController c;
    c.AddState("Idle").AddState("Pop", engine::AnimationClip{.duration = 100.0f});
    c.OnTrigger("Idle", "Celebrate", "Pop");
    celebration = &flow_test::MakeAnimator(e, "Celebration", flow_test::Share(std::move(c)));
    display = &e.CreateEntity("RunResultDisplay").AddComponent<RunResultDisplay>();
    display->scoreText = score;
    display->newBestText = newBest;
    display->celebrationAnimator = celebration;
    display->newBestSound = kFanfare;
    env.Frame(2);
  }

  // A run as the game scene plays it: it begins with the stored best and
  // stores its score at its end.
  static void PlayARun(int bestBefore, int score) {
    if (bestBefore > 0) ScoreController::SetScore(bestBefore, true);
    RunResult::Begin(ScoreController::Score());
    ScoreController::SetScore(score, true);
    RunResult::Stored(score);
  }

  flow_test::FlowEnvironment env;
  dropshaft::AudioController* audio = nullptr;
  engine::Text* score = nullptr;
  engine::Text* newBest = nullptr;
  engine::Animator* celebration = nullptr;
  RunResultDisplay* display = nullptr;
};

struct ResultCase {
  const char* name;
  int bestBefore, score;
  bool celebrated;
};

class RunResults : public MenuAfterARun, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(RunResults, TheMenuShowsTheStoredScoreAndCelebratesOnlyANewBest) {
  const ResultCase& c = GetParam();
  PlayARun(c.bestBefore, c.score);
  Visit();
  EXPECT_TRUE(score->GetEntity().ActiveSelf()) << c.name;
  EXPECT_EQ(score->text, "SCORE " + std::to_string(c.score)) << c.name;
  EXPECT_EQ(newBest->GetEntity().ActiveSelf(), c.celebrated) << c.name;
  EXPECT_EQ(celebration->IsInState("Pop"), c.celebrated) << c.name;
  EXPECT_EQ(audio->IsSoundPlaying(kFanfare), c.celebrated) << c.name;
  EXPECT_EQ(display->Celebrated(), c.celebrated) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Results, RunResults,
                         ::testing::Values(ResultCase{"a new best", 12, 15, true},
                                           ResultCase{"the first score of all", 0, 3, true},
                                           ResultCase{"equal to the best", 12, 12, false},
                                           ResultCase{"lower than the best", 12, 4, false},
                                           ResultCase{"nothing scored", 0, 0, false}),
                         [](const ::testing::TestParamInfo<ResultCase>& result) {
                           std::string name = result.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST_F(MenuAfterARun, AVisitThatFollowsNoRunShowsNeitherText) {
  Visit();
  EXPECT_FALSE(score->GetEntity().ActiveSelf());
  EXPECT_FALSE(newBest->GetEntity().ActiveSelf());
  EXPECT_FALSE(celebration->IsInState("Pop"));
}

TEST_F(MenuAfterARun, ARunIsToldOnceAndAContinuedRunByItsLastStore) {
  // Two ends of one run (a continue between): the best before is the one
  // the run began with, the score the last one stored.
  ScoreController::SetScore(10, true);
  RunResult::Begin(ScoreController::Score());
  ScoreController::SetScore(8, true);
  RunResult::Stored(8);
  ScoreController::SetScore(11, true);
  RunResult::Stored(11);
  ASSERT_EQ(RunResult::TakeUnshown()->score, 11);
  EXPECT_TRUE(RunResult::Last()->NewBest());
  EXPECT_FALSE(RunResult::TakeUnshown().has_value()) << "the next visit of the menu shows nothing";
  EXPECT_EQ(RunResult::Last()->score, 11) << "the summary still knows it";
}

}  // namespace
