#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FlowTestKit.h"
#include "engine/application/Application.h"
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
    shareButton = &flow_test::MakeButton(e, "ShareButton");
    shareButton->GetEntity().SetActive(false);
    display->shareButton = shareButton;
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
  engine::Button* shareButton = nullptr;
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

// SHARE: offered beside the score only where the platform can share, it
// hands the share sheet a short text with the score (a daily run's date
// too) and, online, the server's boards page.
class SharingARun : public MenuAfterARun {
 protected:
  // The platform's share sheet, as a stand-in that records what it was given.
  void GiveThePlatformASharer() {
    env.Engine().App().SetSharer([this](const std::string& text, const std::string& url) {
      shared.emplace_back(text, url);
      return true;
    });
  }
  std::vector<std::pair<std::string, std::string>> shared;
};

TEST_F(SharingARun, WithoutAShareSheetThereIsNoButton) {
  PlayARun(12, 15);
  Visit();
  EXPECT_TRUE(block->ActiveSelf());
  EXPECT_FALSE(shareButton->GetEntity().ActiveSelf()) << "a desktop has no share sheet";
}

TEST_F(SharingARun, AVisitThatFollowsNoRunHasNothingToShare) {
  GiveThePlatformASharer();
  Visit();
  EXPECT_FALSE(shareButton->GetEntity().ActiveSelf());
}

struct ShareCase {
  const char* name;
  int bestBefore, score;
  const char* daily;  // empty: a run of the player's own shaft
  const char* boards;  // the game service's boards page; empty: none (offline)
  const char* text;
};

class SharingRuns : public SharingARun, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(SharingRuns, TheButtonSharesTheScoreAndOnlineTheBoardsPage) {
  const ShareCase& c = GetParam();
  GiveThePlatformASharer();
  env.services.SetBoardsPageUrl(c.boards);
  if (std::string(c.daily).empty()) {
    PlayARun(c.bestBefore, c.score);
  } else {
    RunResult::Begin(c.bestBefore > 0 ? std::optional<int>(c.bestBefore) : std::nullopt, std::string(c.daily));
    RunResult::Stored(c.score, 12, 3);
  }
  Visit();
  ASSERT_TRUE(shareButton->GetEntity().ActiveInHierarchy());
  EXPECT_TRUE(shared.empty()) << "nothing is shared before the tap";
  shareButton->onClick.Invoke();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].first, c.text);
  EXPECT_EQ(shared[0].second, c.boards);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SharingRuns,
    ::testing::Values(
        ShareCase{"offline", 12, 4, "", "", "I scored 4 in Dropshaft."},
        ShareCase{"a_new_best_online", 12, 15, "", "http://127.0.0.1:8080/boards", "A new best in Dropshaft: 15!"},
        ShareCase{"a_daily_run_online", 0, 9, "2026-12-25", "https://shaft.example/boards",
                  "I scored 9 in Dropshaft's daily shaft of 2026-12-25."}),
    [](const ::testing::TestParamInfo<ShareCase>& run) { return std::string(run.param.name); });

}  // namespace
