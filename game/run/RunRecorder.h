#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/replay/DailyBests.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplayShelf.h"
#include "game/replay/RunDirector.h"
#include "game/replay/RunReport.h"
#include "game/run/SceneList.h"

namespace engine {
class Engine;
class TapeInput;
}  // namespace engine

namespace dropshaft {

struct RunRecorderOptions {
  std::string gameVersion;
  // Seeds the runs of a seeded process (RunSeeds::ForRun); fresh seeds otherwise.
  std::optional<std::uint64_t> processSeed;
  // Every run of the process plays this date's daily shaft (--daily, --date).
  std::optional<std::string> dailyDate;
  // Where the best and last replays and the daily bests are kept; none: in memory.
  std::filesystem::path dataFolder;
  bool dataWritable = false;
  // --record: every run that ends is written here too (the last one stays).
  std::filesystem::path recordFile;
  // --replay / --verify: the one run this process plays back. Its tape must
  // already be playing (lead frame first) when the game scene is loaded.
  std::optional<Replay> replay;
  bool adsSupported = true;
  bool adsFail = false;
  // Told of every run of the player's that ends (not of replays watched),
  // with its replay, once it is kept: the online service sends it.
  std::function<void(const Replay&)> runEnded;
};

// Every run of the process goes through here: at the game scene's load it
// decides what the run is (the player's own shaft, the daily shaft, a
// replay played back), seeds the generators, starts the input tape and adds
// the RunWatcher; at the next scene load (or at the end of the process) it
// ends the run, keeps the replay (last run, best run, --record) and the
// daily best. The --record file, an export asked for by name, is written
// at once; the kept files are written by the engine's persistence (Flush).
// It is also the game's RunDirector: the menu asks it for the
// daily shaft and the best run's replay.
//
// Main thread only. It must outlive the engine's scenes; the tape must
// outlive every call but Finish's successors (the engine owns it).
class RunRecorder final : public RunDirector, public SceneObserver {
 public:
  RunRecorder(RunRecorderOptions options, engine::TapeInput& tape);

  // ---- SceneObserver ----
  void BeforeBuild(engine::Engine& engine, int buildIndex) override;
  void AfterBuild(engine::Engine& engine, int buildIndex) override;

  // After every frame: a replay whose input has run out ends there (a
  // watched one goes back to the menu, as does one the player stops with
  // the back key).
  void AfterFrame(engine::Engine& engine);
  // The process ends: a run still being played ends as cut. Call it before
  // the engine's persistence writes for the last time.
  void Finish();

  // The run files (the last and best replays, the daily bests), for the
  // engine's persistence, which is the only one to write them: what
  // changed, or everything that changed whatever failed before.
  bool FlushIfDirty();
  bool Flush();

  // The --replay run has ended; its result, once it has.
  bool ReplayDone() const { return replayed_.has_value(); }
  const std::optional<RunReport>& ReplayedRun() const { return replayed_; }
  // The last replay watched from the menu, once it has ended.
  const std::optional<RunReport>& WatchedRun() const { return watched_; }
  // The last run written to the --record file.
  const std::optional<RunReport>& RecordedRun() const { return recorded_; }
  // The last run's replay (tests).
  const std::optional<Replay>& LastReplay() const { return last_; }

  // ---- RunDirector ----
  RunKind CurrentRun() const override { return active_ ? kind_ : RunKind::Normal; }
  bool TeachesSteering() const override { return active_ && current_.steeringHint; }
  void StoreDailyScore(int score) override;
  std::string DailyDate() const override;
  std::optional<int> DailyBest() const override;
  void PlayDailyNext() override { dailyNext_ = true; }
  std::optional<int> BestReplayScore() const override;
  void WatchBestNext() override { watchNext_ = true; }

  // The next game scene plays `replay` back, as WATCH BEST plays the best
  // run (another player's run from a board). False, and nothing changes,
  // when it cannot be played here as it was recorded (another version of
  // the game, or other settings that shape play).
  bool WatchNext(Replay replay);
  // The best run's replay, when there is one.
  std::optional<Replay> BestReplay() const;

 private:
  void BeginRun(engine::Engine& engine);
  void EndRun(RunEnd end);
  // Whether a replay can be played back in this process as it was recorded.
  bool Fits(const Replay& replay, engine::Engine& engine) const;
  // The settings that shape play, as they stand.
  RunSettings SettingsNow(engine::Engine& engine) const;

  RunRecorderOptions options_;
  engine::TapeInput& tape_;
  // Mutable: the menu's const questions read the files lazily.
  mutable ReplayShelf shelf_;
  mutable DailyBests daily_;
  engine::Engine* engine_ = nullptr;  // the engine of the scenes seen, for Fits

  bool active_ = false;
  RunKind kind_ = RunKind::Normal;
  bool cliReplay_ = false;  // the run being played is the --replay one
  std::int64_t normalRuns_ = 0;
  bool dailyNext_ = false;
  bool watchNext_ = false;
  std::optional<Replay> watchReplay_;  // WatchNext's run; none: the best
  RunKind lastKind_ = RunKind::Normal;
  RunEnd lastEnd_ = RunEnd::Cut;

  Replay current_;                       // the run being recorded: all but its input and result
  std::shared_ptr<RunReport> watching_;  // the RunWatcher's result
  std::optional<RunReport> replayed_;
  std::optional<RunReport> watched_;
  std::optional<RunReport> recorded_;
  std::optional<Replay> last_;
};

}  // namespace dropshaft
