#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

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
    block = &e.CreateEntity("RunResult");
    headline = &flow_test::MakeText(e, "RunVerdictText", "");
    score = &flow_test::MakeText(e, "LastScoreText", "");
    stats = &flow_test::MakeText(e, "RunStatsText", "");
    engine::AnimatorController c;
    c.AddState("Idle").AddState("Pop", engine::AnimationClip{.duration = 100.0f});
    c.OnTrigger("Idle", "Celebrate", "Pop");
    celebration = &flow_test::MakeAnimator(e, "Celebration", flow_test::Share(std::move(c)));
    display = &e.CreateEntity("RunResultDisplay").AddComponent<RunResultDisplay>();
    display->block = block;
    display->headlineText = headline;
    display->scoreText = score;
    display->statsText = stats;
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
    RunResult::Stored(score, 40, 7);
  }

  flow_test::FlowEnvironment env;
  dropshaft::AudioController* audio = nullptr;
  engine::Entity* block = nullptr;
  engine::Text* headline = nullptr;
  engine::Text* score = nullptr;
  engine::Text* stats = nullptr;
  engine::Animator* celebration = nullptr;
  RunResultDisplay* display = nullptr;
};

// The NEW BEST rule: only an earlier best that was beaten is a new one; a
// first score says so, an equal or lower score says how far it stayed.
struct ResultCase {
  const char* name;
  int bestBefore, score;
  const char* headline;
  bool celebrated, fanfare;
};

class RunResults : public MenuAfterARun, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(RunResults, TheHeadlineFollowsTheNewBestRule) {
  const ResultCase& c = GetParam();
  PlayARun(c.bestBefore, c.score);
  Visit();
  EXPECT_TRUE(block->ActiveSelf());
  EXPECT_EQ(headline->text, c.headline);
  EXPECT_EQ(headline->GetEntity().ActiveSelf(), std::string(c.headline) != "");
  EXPECT_EQ(score->text, "SCORE " + std::to_string(c.score));
  EXPECT_EQ(stats->text, "ROWS 40  \u00B7  LONGEST COMBO 7");
  EXPECT_EQ(celebration->IsInState("Pop"), c.celebrated);
  EXPECT_EQ(display->Celebrated(), c.celebrated);
  EXPECT_EQ(audio->IsSoundPlaying(kFanfare), c.fanfare) << "the fanfare is for a beaten best only";
  EXPECT_EQ(display->NewBest(), c.fanfare);
}

INSTANTIATE_TEST_SUITE_P(Results, RunResults,
                         ::testing::Values(ResultCase{"beaten", 12, 15, "NEW BEST! +3", true, true},
                                           ResultCase{"first score", 0, 3, "FIRST SCORE!", true, false},
                                           ResultCase{"equal", 12, 12, "EQUALS YOUR BEST OF 12", false, false},
                                           ResultCase{"lower", 12, 4, "8 SHORT OF YOUR BEST OF 12", false, false},
                                           ResultCase{"nothing scored", 0, 0, "", false, false}),
                         [](const ::testing::TestParamInfo<ResultCase>& result) {
                           std::string name = result.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// A daily run is told against its date's own best, with its date.
TEST_F(MenuAfterARun, ADailyRunIsToldAgainstTheDaysBest) {
  ScoreController::SetScore(100, true);  // the player's own best plays no part
  const RunResultDisplay wording;  // the scene's default words
  for (const auto& [dayBest, runScore, words] :
       {std::tuple{std::optional<int>{}, 9, "FIRST SCORE!"}, std::tuple{std::optional<int>{20}, 25, "NEW BEST! +5"},
        std::tuple{std::optional<int>{20}, 18, "2 SHORT OF THE DAY'S BEST OF 20"}}) {
    RunResult::Begin(dayBest, std::string("2026-12-25"));
    RunResult::Stored(runScore, 12, 3);
    const auto result = RunResult::TakeUnshown();
    ASSERT_TRUE(result);
    EXPECT_EQ(wording.Headline(*result), words) << runScore;
  }
  RunResult::Begin(20, std::string("2026-12-25"));
  RunResult::Stored(25, 12, 3);
  Visit();
  EXPECT_EQ(score->text, "DAILY 2026-12-25  \u00B7  SCORE 25");
  EXPECT_EQ(headline->text, "NEW BEST! +5");
}

TEST_F(MenuAfterARun, AVisitThatFollowsNoRunShowsNoBlock) {
  Visit();
  EXPECT_FALSE(block->ActiveSelf());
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
