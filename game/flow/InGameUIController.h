#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/NumberTemplate.h"
#include "game/identity/SceneIndex.h"
#include "game/world/ScoreCounter.h"
#include "services/RewardedAdsListener.h"
#include "engine/core/KeptLookup.h"

namespace dropshaft {

class BallController;
class BallSpawnController;

// Runs the play of the game scene: the score and the combo counter with
// their texts and the score achievements; the end of a run (no ball and no
// spawner for `deathThreshold` seconds of physics time), which stores and
// reports the score and either offers a continue paid for by a rewarded
// video or fades to the menu; the glide back and the new spawner after a
// watched video; and the fades to the menu or to a restart.
//
// Registers in the singletons registry at creation (the ball finds it
// there) and leaves it, and the ads client's listeners, at destruction.
class InGameUIController : public ScoreCounter, public services::RewardedAdsListener {
 public:
  enum class State { HIDDEN = 0, VISIBLE = 1, EXITING = 2, WATCHING_AD = 3 };

  static constexpr int menuSceneIndex = SceneIndex::Menu;
  static constexpr int gameSceneIndex = SceneIndex::Game;

  // ---- scene fields: scoring ----
  engine::Ref<engine::Text> scoreText;       // its scene text is the template; carries an Animator
  engine::Ref<engine::Text> comboScoreText;  // the same, for the combo counter
  float scoreAddInterval = 0.5f;             // seconds between two added combo points
  // Sounds for a combo's steps, lowest first: its second step plays the
  // first, each later step the next, the last held for longer combos.
  std::vector<int> comboStepSounds;

  // ---- scene fields: end of a run ----
  float deathThreshold = 1.0f;
  engine::Ref<engine::Animator> fadeAnimator;      // trigger "FadeOut", state "FadeOutCompleted"
  engine::Ref<engine::Button> restartButton;
  engine::Ref<engine::Animator> continueAnimator;  // triggers "Show", "Hide"; state "Expired"
  engine::Ref<engine::Button> continueButton;
  engine::EntityTemplate ballSpawnTemplate;        // placed after a watched video
  float comeBackDuration = 0.0f;                   // the scene must set it
  std::string gameId;                              // the ads client's game identifier
  std::string rewardAdId;                          // the rewarded placement
  int adsLimit = 3;                                // continue presses per scene load

  // ---- score operations (the ball calls them on landings) ----
  // A point: the score text shows it, "Pop" on request, then the achievement checks.
  void IncreaseScore(bool pop) override;
  // One combo step; from 2 on the combo text shows it with "Pop".
  void IncreaseComboScore() override;
  // A combo of 2 or more becomes pending points (counted up one by one) and
  // the combo text fades; a combo of 0 or 1 stays as it is.
  void EndCombo() override;
  // "FadeOut" on the score text's animator (for the scene).
  void FadeOut();

  // The player leaves the run from the pause panel, to `sceneIndex` (the
  // menu, or the game again for a restart): only during play (HIDDEN).
  // The run ends there as if the ball were lost for good: its score with
  // the pending combo points is stored and reported, and the menu tells of
  // it; then the screen fades and the scene loads.
  void LeaveRun(int sceneIndex);

  // ---- read access to the state ----
  int Score() const { return score; }
  // The score this run stands for, the one figure every holder keeps (the
  // protected best or the date's best, the leaderboard, the replay, the run
  // line, the menu): what the run stored at its latest end (Part of the
  // flow: the score with the points pending then, a combo still running
  // not counted), or, while a ball is in play, the score as it stands,
  // which is what leaving the game now would store. The points counted up
  // on screen after an end are not part of it.
  int RunScore() const { return dead ? storedScore_ : std::max(storedScore_, score); }
  int WatchedAds() const { return watchedAds; }
  int ScoreToAdd() const { return scoreToAdd; }
  int ComboScore() const { return comboScore; }
  int ComboLength() const override { return comboScore; }
  State GetState() const { return state; }
  bool Dead() const { return dead; }
  // The rows the ball has reached and the longest combo, for the menu's word on the run.
  int RowsReached() const { return rowsReached_; }
  int LongestCombo() const { return longestCombo_; }
  float LastKnownBallY() const { return lastKnownBallY; }
  // Ads are supported, the placement is ready and the limit is not reached.
  bool CanWatchAd() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // The video's end, whatever the placement: Finished rewards a continue,
  // Failed or Skipped ends the run with the fade to the menu.
  void OnAdFinished(const std::string& placementId, services::ShowResult result) override;

 private:
  void ShowContinue();
  void NoteRowsReached();
  static void DuckMusic(bool ducked);
  void OnContinue();
  void StoreScore(int value);
  void CheckAchievements();
  void SetPauseButtonEnabled(bool enabled);
  void PlaceSpawner();
  static void Trigger(engine::Text* text, const char* trigger);

  engine::Routine ContinueTimer();
  // The fade-out to `sceneIndex`, which acts only when the state is `from`.
  engine::Routine FadeOutTo(int sceneIndex, State from);
  engine::Routine FadeOutToMenu() { return FadeOutTo(menuSceneIndex, State::VISIBLE); }
  engine::Routine FadeOutRestart() { return FadeOutTo(gameSceneIndex, State::VISIBLE); }

  // ---- state (the names are the scene contract's) ----
  NumberTemplate scoreTextTemplate;
  int score = 0;
  int watchedAds = 0;
  float scoreAddElapsed = 0.0f;
  int scoreToAdd = 0;
  int storedScore_ = 0;  // the highest figure this run has stored
  int comboScore = 0;
  NumberTemplate comboScoreTextTemplate;
  float deathT = 0.0f;
  bool dead = false;
  float lastKnownBallY = 0.0f;
  State state = State::HIDDEN;
  int leavingTo_ = -1;
  int rowsReached_ = 0;
  // The row (counted from the run's first) that was the first below the
  // ball when last looked: where the next look starts (only a hint).
  int firstBelowRow_ = 0;
  engine::KeptLookup<BallController> ball_;
  engine::KeptLookup<BallSpawnController> spawn_;
  int longestCombo_ = 0;  // LeaveRun's scene, loaded once the fade is complete
};

}  // namespace dropshaft
