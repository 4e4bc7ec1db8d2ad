#pragma once

#include <optional>
#include <string>

#include "engine/base/Insets.h"

namespace dropshaft {

// What kind of run the game scene is playing.
enum class RunKind {
  Normal,  // the player's own shaft: feeds the protected best and the leaderboard
  Daily,   // the shaft of a date: its score goes to that date's own best only
  Watch,   // a recorded run played back: stores and reports nothing
};

// Who decides what the next run is and keeps what runs leave behind (the
// program installs one; tests may install a double). The game asks it what
// the current run is when a score is stored, and the menu asks it for the
// daily shaft and the best run's replay. Main thread only.
//
// Not owned: whoever installs it keeps it alive until it is replaced or
// cleared. With none installed every run is Normal and the menu shows no
// daily shaft and nothing to watch.
class RunDirector {
 public:
  virtual ~RunDirector() = default;

  static RunDirector* Current() { return current_; }
  static void Use(RunDirector* director) { current_ = director; }
  // The kind of the run being played; Normal when none is installed.
  static RunKind CurrentKind() { return current_ != nullptr ? current_->CurrentRun() : RunKind::Normal; }

  // Whether the run being played teaches its steering (the hint and its
  // grace): false when none is installed.
  static bool CurrentTeachesSteering() { return current_ != nullptr && current_->TeachesSteering(); }

  virtual RunKind CurrentRun() const = 0;
  // The run being played shows the steering hint and has its grace: a
  // player's run in an input mode not yet introduced, or the replay of
  // such a run. Decided when the run begins and kept with its replay.
  virtual bool TeachesSteering() const { return false; }
  // The safe area the HUD of the run being played keeps to: the one it was
  // recorded with, fixed for the whole run (a phone's insets that change
  // meanwhile wait for the next run), so a replay's touches press what they
  // pressed. None when no run is being played.
  virtual std::optional<engine::Insets> RunSafeArea() const { return std::nullopt; }
  // The date of the daily shaft being played or watched, if it is one.
  virtual std::optional<std::string> CurrentRunDate() const { return std::nullopt; }
  // Who played the run being watched (empty when unknown or not watching).
  virtual std::string WatchedPlayer() const { return ""; }
  // A daily run's score, stored as that date's best when it beats it.
  virtual void StoreDailyScore(int score) = 0;

  // ---- the menu ----
  // The date whose shaft DAILY plays ("YYYY-MM-DD"), and its best so far.
  virtual std::string DailyDate() const = 0;
  virtual std::optional<int> DailyBest() = 0;
  // The next game scene load plays the daily shaft.
  virtual void PlayDailyNext() = 0;
  // Whether the best run's replay can be watched, and its score.
  virtual std::optional<int> BestReplayScore() = 0;
  // The next game scene load plays the best run's replay back.
  virtual void WatchBestNext() = 0;

 private:
  static inline RunDirector* current_ = nullptr;
};

// Installs a director for a scope and puts the previous one back at its end.
class ScopedRunDirector {
 public:
  explicit ScopedRunDirector(RunDirector* director) : previous_(RunDirector::Current()) { RunDirector::Use(director); }
  ~ScopedRunDirector() { RunDirector::Use(previous_); }
  ScopedRunDirector(const ScopedRunDirector&) = delete;
  ScopedRunDirector& operator=(const ScopedRunDirector&) = delete;

 private:
  RunDirector* previous_;
};

}  // namespace dropshaft
