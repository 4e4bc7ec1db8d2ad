#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/identity/GameVersion.h"
#include "game/replay/InputTrack.h"
#include "game/replay/Replay.h"
#include "game/replay/RunDirector.h"
#include "game/replay/RunReport.h"
#include "game/run/RunRecorder.h"

namespace engine {
class Engine;
class TapeInput;
}  // namespace engine

namespace dropshaft {

class ReplayPlayer;
class RunKeeper;

struct RunHostOptions {
  std::string gameVersion = GameVersion;
  // Seeds the runs of a seeded process (RunSeeds::ForRun); fresh seeds otherwise.
  std::optional<std::uint64_t> processSeed;
  // Every run of the process plays this date's daily shaft (--daily, --date).
  std::optional<std::string> dailyDate;
  // How the rewarded-video client behaves, as every replay records it.
  bool adsSupported = true;
  bool adsFail = false;
  // Told of every run of the player's that ends (not of replays watched),
  // with its replay, once it is kept: the online service sends it.
  std::function<void(const Replay&)> runEnded;
  // A run is recorded for this many frames at most (two hours, the most a
  // replay may hold). Past them its recording is dropped: the run plays on
  // and its score counts, but it is kept as no replay (last, best or
  // --record), and one line says so when it ends.
  std::size_t maxRecordedFrames = InputTrack::MaxFrames;
};

// Every run of the process goes through here; it is the game's RunDirector.
// As the game scene is built it decides what the run is (the command line's
// replay, the best run watched from the menu, the daily shaft, the player's
// own shaft), seeds the generators, starts recording a run of the player's
// and adds the RunWatcher; at the next scene build (or at the end of the
// process) it ends the run and hands a recorded one to the keeper. The scene
// list makes those calls (SceneList.h); the menu asks it for the daily shaft
// and the best run's replay.
//
// Main thread only. It must outlive the engine's scenes; the engine, the
// tape, the keeper and the player must outlive it.
class RunHost final : public RunDirector {
 public:
  RunHost(RunHostOptions options, engine::Engine& engine, engine::TapeInput& tape, RunKeeper& keeper,
          ReplayPlayer* player = nullptr);

  // ---- the scene list ----
  // The game scene is about to be built: a run in progress ends as a
  // restart, and the next one begins.
  void BeginRun();
  // The game scene is built: the watcher joins it, last.
  void AddRunWatcher();
  // The menu is about to be built: a run in progress ends there.
  void EndRunAtMenu();

  // After every frame: a replay whose input has run out ends there (a
  // watched one goes back to the menu, as does one the player stops with
  // the back key).
  void AfterFrame();
  // The process ends: a run still being played ends as cut. Call it before
  // the engine's persistence writes for the last time.
  void Finish();

  // The next game scene plays `replay` back, as WATCH BEST plays the best
  // run (another player's run from a board). False, and nothing changes,
  // when it cannot be played here as it was recorded (another version of
  // the game, or other settings that shape play).
  bool WatchNext(Replay replay);

  // The last replay watched from the menu, once it has ended.
  const std::optional<RunReport>& WatchedRun() const { return watched_; }

  // ---- RunDirector ----
  RunKind CurrentRun() const override { return active_ ? kind_ : RunKind::Normal; }
  bool TeachesSteering() const override { return active_ && steeringHint_; }
  std::optional<std::string> CurrentRunDate() const override { return active_ ? daily_ : std::nullopt; }
  std::optional<engine::Insets> RunSafeArea() const override {
    return active_ ? std::optional<engine::Insets>(safeArea_) : std::nullopt;
  }
  std::string WatchedPlayer() const override { return active_ && kind_ == RunKind::Watch ? watchedPlayer_ : ""; }
  void StoreDailyScore(int score) override;
  std::string DailyDate() const override;
  std::optional<int> DailyBest() override;
  void PlayDailyNext() override { dailyNext_ = true; }
  std::optional<int> BestReplayScore() override;
  void WatchBestNext() override { watchNext_ = true; }

 private:
  void EndRun(RunEnd end);
  // Whether a replay can be played back in this process as it was recorded
  // (its safe area goes with it).
  bool Fits(const Replay& replay) const;
  // The settings that shape play, as they stand.
  RunSettings SettingsNow() const;

  RunHostOptions options_;
  engine::Engine& engine_;
  engine::TapeInput& tape_;
  RunKeeper& keeper_;
  ReplayPlayer* player_;
  RunRecorder recorder_;

  bool active_ = false;
  std::size_t recordedFrames_ = 0;  // frames of the run being recorded
  bool overLong_ = false;           // its recording was dropped at the limit
  RunKind kind_ = RunKind::Normal;
  bool playerRun_ = false;  // the run being played is the player's replay
  std::optional<std::string> daily_;  // the date of the daily run being played
  bool steeringHint_ = false;         // the run being played teaches its steering
  engine::Insets safeArea_;           // the safe area of the run being played
  std::string watchedPlayer_;         // who played the run being watched
  std::int64_t normalRuns_ = 0;
  bool dailyNext_ = false;
  bool watchNext_ = false;
  std::optional<Replay> watchReplay_;  // WatchNext's run; none: the best
  RunKind lastKind_ = RunKind::Normal;
  RunEnd lastEnd_ = RunEnd::Cut;

  std::shared_ptr<RunReport> watching_;  // the RunWatcher's result
  std::optional<RunReport> watched_;
};

}  // namespace dropshaft
