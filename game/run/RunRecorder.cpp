#include "game/run/RunRecorder.h"

#include <fmt/format.h>

#include "engine/application/Application.h"
#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/input/TapeInput.h"
#include "game/persistence/Settings.h"
#include "game/replay/RunSeeds.h"
#include "game/run/RunWatcher.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/ReplayBanner.h"

namespace dropshaft {

RunRecorder::RunRecorder(RunRecorderOptions options, engine::TapeInput& tape)
    : options_(std::move(options)),
      tape_(tape),
      shelf_(options_.dataFolder, options_.dataWritable),
      daily_(options_.dataFolder, options_.dataWritable) {}

void RunRecorder::BeforeBuild(engine::Engine& engine, int buildIndex) {
  engine_ = &engine;
  if (active_) EndRun(buildIndex == scenes::kGameSceneIndex ? RunEnd::Restart : RunEnd::Menu);
  if (buildIndex == scenes::kGameSceneIndex) BeginRun(engine);
}

void RunRecorder::AfterBuild(engine::Engine& engine, int buildIndex) {
  if (buildIndex != scenes::kGameSceneIndex || !active_) return;
  if (kind_ == RunKind::Watch) scenes::BuildReplayBanner(engine, !cliReplay_);
  // Last of the scene, so it sees every frame as the others left it.
  watching_ = engine.CreateEntity("RunWatcher").AddComponent<RunWatcher>().result;
}

void RunRecorder::BeginRun(engine::Engine& engine) {
  current_ = Replay{};
  current_.gameVersion = options_.gameVersion;
  cliReplay_ = options_.replay && !replayed_;
  std::optional<Replay> watched;
  if (cliReplay_) {
    watched = options_.replay;
  } else if (watchNext_ && watchReplay_) {
    watched = std::move(watchReplay_);
    watchReplay_.reset();
  } else if (watchNext_) {
    std::string error;
    watched = shelf_.Best(error);
    if (watched && !Fits(*watched, engine)) watched.reset();
    if (!watched) engine::Log::Warning(fmt::format("The best run cannot be watched: {}.", error.empty() ? "it was recorded with other settings" : error));
  }
  const bool daily = dailyNext_ || options_.dailyDate ||
                     (lastKind_ == RunKind::Daily && lastEnd_ == RunEnd::Restart);
  dailyNext_ = false;
  watchNext_ = false;

  if (watched) {
    kind_ = RunKind::Watch;
    current_.seed = watched->seed;
    current_.daily = watched->daily;
    current_.steeringHint = watched->steeringHint;
    // The --replay tape is playing already, its lead frame read by the menu.
    if (!cliReplay_) tape_.Play(watched->frames);
  } else if (daily) {
    kind_ = RunKind::Daily;
    current_.daily = DailyDate();
    current_.seed = RunSeeds::Daily(*ParseDate(*current_.daily));
  } else {
    kind_ = RunKind::Normal;
    current_.seed = options_.processSeed ? RunSeeds::ForRun(*options_.processSeed, normalRuns_) : RunSeeds::Fresh();
    ++normalRuns_;
  }
  RunSeeds::Apply(current_.seed);

  current_.settings = SettingsNow(engine);
  if (kind_ != RunKind::Watch) {
    // The first run in a mode teaches it; its replay repeats that from the
    // file, whatever the flags say by then.
    current_.steeringHint = !Settings::SteeringIntroduced(current_.settings.inputMode);
    current_.lead = tape_.LastFrame();
    tape_.StartRecording();
  }
  watching_.reset();
  active_ = true;
}

void RunRecorder::EndRun(RunEnd end) {
  active_ = false;
  lastKind_ = kind_;
  lastEnd_ = end;
  RunReport result = watching_ ? *watching_ : RunReport{};
  result.end = end;
  watching_.reset();
  engine::Log::Info(fmt::format("{} ended: {}", kind_ == RunKind::Watch ? "The replay" : kind_ == RunKind::Daily ? "The daily run" : "The run",
                                result.Line()));
  if (kind_ == RunKind::Watch) {
    if (cliReplay_) {
      replayed_ = result;
    } else {
      watched_ = result;
      tape_.StopPlaying();
    }
    return;
  }
  current_.frames = tape_.StopRecording();
  current_.score = result.score;
  current_.result = result;
  if (kind_ == RunKind::Daily) daily_.Offer(*current_.daily, result.score);
  shelf_.Keep(current_, kind_ == RunKind::Normal);
  if (!options_.recordFile.empty()) {
    std::string error;
    if (current_.WriteFile(options_.recordFile, error)) {
      recorded_ = result;
    } else {
      engine::Log::Error(
          fmt::format("The replay could not be written to {}: {}", engine::OneLine(options_.recordFile.string()), error));
    }
  }
  if (options_.runEnded) options_.runEnded(current_);
  last_ = std::move(current_);
  current_ = Replay{};
}

bool RunRecorder::WatchNext(Replay replay) {
  if (engine_ == nullptr || !Fits(replay, *engine_)) return false;
  watchReplay_ = std::move(replay);
  watchNext_ = true;
  return true;
}

std::optional<Replay> RunRecorder::BestReplay() const {
  std::string error;
  return shelf_.Best(error);
}

void RunRecorder::AfterFrame(engine::Engine& engine) {
  if (!active_ || kind_ != RunKind::Watch) return;
  const bool stopped = !cliReplay_ && tape_.LiveKeyDown(engine::Key::Escape);
  if (!tape_.PlaybackEnded() && !stopped) return;
  EndRun(RunEnd::Cut);
  if (!cliReplay_) engine.LoadScene(scenes::kMenuSceneIndex);
}

void RunRecorder::Finish() {
  if (active_) EndRun(RunEnd::Cut);
}

bool RunRecorder::FlushIfDirty() {
  const bool shelf = shelf_.FlushIfDirty();
  return daily_.FlushIfDirty() && shelf;
}

bool RunRecorder::Flush() {
  const bool shelf = shelf_.Flush();
  return daily_.Flush() && shelf;
}

void RunRecorder::StoreDailyScore(int score) {
  if (active_ && kind_ == RunKind::Daily && current_.daily) daily_.Offer(*current_.daily, score);
}

std::string RunRecorder::DailyDate() const {
  return options_.dailyDate ? *options_.dailyDate : FormatDate(TodayUtc());
}

std::optional<int> RunRecorder::DailyBest() const { return daily_.Best(DailyDate()); }

bool RunRecorder::Fits(const Replay& replay, engine::Engine& engine) const {
  return replay.gameVersion == options_.gameVersion && replay.settings == SettingsNow(engine);
}

RunSettings RunRecorder::SettingsNow(engine::Engine& engine) const {
  return RunSettings{.inputMode = Settings::GetInputMode(),
                     .tiltSensitivity = Settings::GetTiltSensivity(),
                     .desktopKeys = engine.App().IsEditor(),
                     .screenWidth = engine.ScreenWidth(),
                     .screenHeight = engine.ScreenHeight(),
                     .adsSupported = options_.adsSupported,
                     .adsFail = options_.adsFail};
}

std::optional<int> RunRecorder::BestReplayScore() const {
  std::string error;
  const auto best = shelf_.Best(error);
  if (!best || engine_ == nullptr || !Fits(*best, *engine_)) return std::nullopt;
  return best->score;
}

}  // namespace dropshaft
