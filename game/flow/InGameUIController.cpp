#include "game/flow/InGameUIController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/input/InputState.h"
#include "game/clients/Clients.h"
#include "game/clients/GPGSIds.h"
#include "game/flow/PauseController.h"
#include "game/flow/RunResult.h"
#include "game/profile/ScoreController.h"
#include "game/replay/RunDirector.h"
#include "game/sound/AudioController.h"
#include "game/world/BallController.h"
#include "game/world/BallSpawnController.h"
#include "game/world/InGameCameraController.h"
#include "game/world/LevelGenerator.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {
// A run played back from a replay earns nothing: the player only watches it.
bool Earns() { return RunDirector::CurrentKind() != RunKind::Watch; }
void Unlock(const char* achievementId) {
  if (Earns() && Clients::HasGameServices()) Clients::GameServices().UnlockAchievement(achievementId);
}
void Increment(const char* achievementId) {
  if (Earns() && Clients::HasGameServices()) Clients::GameServices().IncrementAchievement(achievementId, 1);
}
}  // namespace

// ---- scoring ----

void InGameUIController::Trigger(engine::Text* text, const char* trigger) {
  if (text == nullptr) return;
  if (auto* animator = text->GetEntity().GetComponent<engine::Animator>()) animator->SetTrigger(trigger);
}

void InGameUIController::IncreaseScore(bool pop) {
  ++score;
  if (engine::Text* text = scoreText.Get()) {
    text->text = scoreTextTemplate.Apply(score);
    if (pop) Trigger(text, "Pop");
  }
  CheckAchievements();
}

void InGameUIController::IncreaseComboScore() {
  ++comboScore;
  longestCombo_ = std::max(longestCombo_, comboScore);
  if (comboScore < 2) return;
  if (!comboStepSounds.empty() && Velmora::Singletons::Has<AudioController>()) {
    const std::size_t step = std::min(static_cast<std::size_t>(comboScore - 2), comboStepSounds.size() - 1);
    Velmora::Singletons::Get<AudioController>()->PlaySound(comboStepSounds[step]);
  }
  if (engine::Text* text = comboScoreText.Get()) {
    text->text = comboScoreTextTemplate.Apply(comboScore);
    Trigger(text, "Pop");
  }
}

void InGameUIController::EndCombo() {
  if (comboScore <= 1) return;
  scoreToAdd += comboScore;
  comboScore = 0;
  Trigger(comboScoreText.Get(), "FadeOut");
}

void InGameUIController::FadeOut() { Trigger(scoreText.Get(), "FadeOut"); }

void InGameUIController::CheckAchievements() {
  // Repeated for every point past a threshold; the service ignores unlocks
  // of what is unlocked already.
  if (watchedAds == 0) {
    if (score >= 100) Unlock(GPGSIds::achievement_try_hard);
    if (score >= 200) Unlock(GPGSIds::achievement_try_harder);
  }
  if (score >= 50) Unlock(GPGSIds::achievement_first_steps);
  if (score >= 150) Unlock(GPGSIds::achievement_easy_peasy);
  if (score >= 300) Unlock(GPGSIds::achievement_almost_pro);
  if (score >= 500) Unlock(GPGSIds::achievement_champion);
}

// ---- lifecycle ----

void InGameUIController::Awake() { Velmora::Singletons::Set(this); }

void InGameUIController::Start() {
  state = State::HIDDEN;
  // The menu compares this run's stored score with the best it began with:
  // the protected best, or for a daily run that date's own.
  if (RunDirector::CurrentKind() == RunKind::Daily && RunDirector::Current() != nullptr)
    RunResult::Begin(RunDirector::Current()->DailyBest(), RunDirector::Current()->DailyDate());
  else
    RunResult::Begin(ScoreController::Score());
  if (engine::Text* text = scoreText.Get()) {
    scoreTextTemplate = NumberTemplate(text->text);
    text->text = scoreTextTemplate.Apply(0);
  }
  if (engine::Text* text = comboScoreText.Get()) comboScoreTextTemplate = NumberTemplate(text->text);

  if (engine::Button* button = continueButton.Get()) button->onClick.AddListener([this] { OnContinue(); });
  if (engine::Button* button = restartButton.Get())
    button->onClick.AddListener([this] { StartRoutine(FadeOutRestart()); });

  if (Clients::HasRewardedAds()) {
    services::RewardedAds& ads = Clients::RewardedAds();
    if (ads.IsSupported()) {
      if (!ads.IsInitialized()) ads.Initialize(gameId, false);
      ads.AddListener(this);
    }
  }
}

void InGameUIController::NoteRowsReached() {
  const engine::Engine& engine = GetEngine();
  const BallController* ball = ball_.Get(engine);
  const LevelGenerator* generator = Velmora::Singletons::Get<LevelGenerator>();
  if (ball == nullptr || generator == nullptr) return;
  // Every row generated so far, less those still below the ball. Each row
  // lies lower than the one before it, so those below are the last ones.
  const float y = ball->GetEntity().GetTransform().Position().y;
  // The first row below the ball is looked for from where it was last
  // frame (rows join at the end and leave from the front, so the rows gone
  // are those generated less those still there): a step or none in play.
  const auto& layers = generator->PlatformsLayers();
  const int size = static_cast<int>(layers.size());
  const int gone = generator->PlatformLayersGenerated() - size;
  const auto above = [&](int i) { return !(layers[static_cast<std::size_t>(i)].y < y); };
  int firstBelow = std::clamp(firstBelowRow_ - gone, 0, size);
  if (firstBelow < size && above(firstBelow)) {
    while (++firstBelow < size && above(firstBelow)) {
    }
  } else {
    while (firstBelow > 0 && !above(firstBelow - 1)) --firstBelow;
  }
  firstBelowRow_ = firstBelow + gone;
  const int below = size - firstBelow;
  rowsReached_ = std::max(rowsReached_, generator->PlatformLayersGenerated() - below);
}

void InGameUIController::Update() {
  NoteRowsReached();
  if (scoreToAdd > 0) {
    scoreAddElapsed += GetEngine().Clock().deltaTime;
    if (scoreAddElapsed >= scoreAddInterval) {
      scoreAddElapsed = 0.0f;
      IncreaseScore(false);
      --scoreToAdd;
    }
  }
  if (GetEngine().Input().GetKeyDown(engine::Key::Escape)) StartRoutine(FadeOutRestart());
  if (leavingTo_ >= 0) {
    const engine::Animator* fade = fadeAnimator.Get();
    if (fade == nullptr || fade->IsInState("FadeOutCompleted")) {
      GetEngine().LoadScene(leavingTo_);
      leavingTo_ = -1;
    }
  }
}

void InGameUIController::FixedUpdate() {
  if (dead) return;
  const engine::Engine& engine = GetEngine();
  const BallController* ball = ball_.Get(engine);
  // A spawn under way matters only while there is no ball.
  const bool spawning = ball == nullptr && spawn_.Get(engine) != nullptr;
  if (ball == nullptr && !spawning)
    deathT += GetEngine().Clock().deltaTime;
  else
    deathT = 0.0f;
  if (ball != nullptr) lastKnownBallY = ball->GetEntity().GetTransform().Position().y;
  if (deathT >= deathThreshold) {
    dead = true;
    deathT = 0.0f;
    ShowContinue();
  }
}

// Leaving the game stores the score without pending points. After an end
// of the run, which stored its figure already, the points still counted up
// on screen are not stored: the run stands for one number (RunScore).
void InGameUIController::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) StoreScore(RunScore());
}

void InGameUIController::OnApplicationPause(bool paused) {
  if (paused) StoreScore(RunScore());
}

void InGameUIController::OnDestroy() {
  DuckMusic(false);
  Velmora::Singletons::Remove(this);
  // The listener base lets go of every client on destruction as well; this
  // makes the end explicit at the moment the scene lets the controller go.
  if (Clients::HasRewardedAds()) Clients::RewardedAds().RemoveListener(this);
}

// ---- end of a run ----

void InGameUIController::StoreScore(int value) {
  storedScore_ = std::max(storedScore_, value);
  // The protected best and the leaderboard are the player's own shaft's:
  // a daily run keeps its date's best apart, a watched replay keeps nothing.
  switch (RunDirector::CurrentKind()) {
    case RunKind::Daily:
      RunDirector::Current()->StoreDailyScore(value);
      return;
    case RunKind::Watch:
      return;
    case RunKind::Normal:
      break;
  }
  ScoreController::SetScore(value, true);
  ScoreController::ReportScore();
}

void InGameUIController::SetPauseButtonEnabled(bool enabled) {
  if (PauseController* pause = Velmora::Singletons::Get<PauseController>())
    if (engine::Button* button = pause->pauseButton.Get()) button->SetEnabled(enabled);
}

void InGameUIController::LeaveRun(int sceneIndex) {
  if (state != State::HIDDEN || dead) return;
  dead = true;
  SetPauseButtonEnabled(false);
  // The combo still running is closed into the stored score: the player
  // chose to end here, and what is on the way to the score is theirs.
  EndCombo();
  StoreScore(score + scoreToAdd);
  if (RunDirector::CurrentKind() != RunKind::Watch) RunResult::Stored(score + scoreToAdd, rowsReached_, longestCombo_);
  // The game stands still behind the panel, and routines with it, so the
  // fade is waited for in Update, which runs whatever the time scale.
  state = State::EXITING;
  leavingTo_ = sceneIndex;
  if (engine::Animator* fade = fadeAnimator.Get()) fade->SetTrigger("FadeOut");
}

bool InGameUIController::CanWatchAd() const {
  if (!Clients::HasRewardedAds()) return false;
  const services::RewardedAds& ads = Clients::RewardedAds();
  return ads.IsSupported() && ads.IsReady(rewardAdId) && watchedAds < adsLimit;
}

void InGameUIController::ShowContinue() {
  state = State::VISIBLE;
  SetPauseButtonEnabled(false);
  // The running combo is closed only after storing, so its points are
  // counted up on screen but not stored by this end of the run.
  StoreScore(score + scoreToAdd);
  // The menu tells of the player's own runs (a daily run against its
  // date's best); a watched replay is no run of the player's.
  if (RunDirector::CurrentKind() != RunKind::Watch) RunResult::Stored(score + scoreToAdd, rowsReached_, longestCombo_);
  EndCombo();
  if (CanWatchAd())
    StartRoutine(ContinueTimer());
  else
    StartRoutine(FadeOutToMenu());
}

engine::Routine InGameUIController::ContinueTimer() {
  if (engine::Animator* animator = continueAnimator.Get()) animator->SetTrigger("Show");
  for (;;) {
    const engine::Animator* animator = continueAnimator.Get();
    if (animator != nullptr && animator->IsInState("Expired")) {
      StartRoutine(FadeOutToMenu());
      co_return;
    }
    if (state != State::VISIBLE) co_return;
    co_await engine::NextFrame{};
  }
}

void InGameUIController::OnContinue() {
  if (state != State::VISIBLE) return;
  state = State::WATCHING_AD;
  ++watchedAds;
  if (engine::Animator* animator = continueAnimator.Get()) animator->SetTrigger("Hide");
  // The video has the player's ears: the music dips until it ends.
  DuckMusic(true);
  if (Clients::HasRewardedAds()) Clients::RewardedAds().Show(rewardAdId);
}

void InGameUIController::DuckMusic(bool ducked) {
  if (Velmora::Singletons::Has<AudioController>()) Velmora::Singletons::Get<AudioController>()->SetDucked(ducked);
}

void InGameUIController::OnAdFinished(const std::string& /*placementId*/, services::ShowResult result) {
  DuckMusic(false);
  switch (result) {
    case services::ShowResult::Finished: {
      Increment(GPGSIds::achievement_ad_watcher);
      Increment(GPGSIds::achievement_pledger);
      Increment(GPGSIds::achievement_donator);
      if (InGameCameraController* camera = Velmora::Singletons::Get<InGameCameraController>()) {
        engine::Ref<InGameUIController> self(this);
        camera->GoTo(lastKnownBallY, comeBackDuration, [self] {
          if (InGameUIController* ui = self.Get()) ui->PlaceSpawner();
        });
      } else {
        // Without a camera there is nothing to glide; the run must still go on.
        PlaceSpawner();
      }
      SetPauseButtonEnabled(true);
      state = State::HIDDEN;
      break;
    }
    case services::ShowResult::Failed:
    case services::ShowResult::Skipped:
      StartRoutine(FadeOutTo(menuSceneIndex, State::WATCHING_AD));
      break;
  }
}

void InGameUIController::PlaceSpawner() {
  if (ballSpawnTemplate) GetEngine().Instantiate(ballSpawnTemplate, {0.0f, lastKnownBallY, 0.0f});
  dead = false;
}

engine::Routine InGameUIController::FadeOutTo(int sceneIndex, State from) {
  if (state != from) co_return;
  state = State::EXITING;
  if (engine::Animator* fade = fadeAnimator.Get()) fade->SetTrigger("FadeOut");
  co_await engine::WaitUntil{[this] {
    const engine::Animator* fade = fadeAnimator.Get();
    return fade != nullptr && fade->IsInState("FadeOutCompleted");
  }};
  GetEngine().LoadScene(sceneIndex);
}

}  // namespace dropshaft
