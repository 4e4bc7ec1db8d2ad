/*
 * Decides what the next run is (a replay, the daily shaft or a normal run), seeds the generators
 * for it and records it unless it is a replay. BeginRun opens the run, AddRunWatcher then attaches
 * the component whose report EndRun reads, and AfterFrame looks for the recording limit or the end
 * of playback. The menu, the next BeginRun, AfterFrame and Finish can each end a run; active_
 * keeps it from ending twice.
 */
#include "game/run/RunHost.h"

#include <fmt/format.h>

#include "engine/application/Application.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/base/PrintableText.h"
#include "engine/input/TapeInput.h"
#include "game/clients/Clients.h"
#include "game/identity/SceneIndex.h"
#include "game/profile/Settings.h"
#include "game/replay/RunSeeds.h"
#include "game/run/ReplayPlayer.h"
#include "game/run/RunKeeper.h"
#include "game/run/RunWatcher.h"
#include "game/scenes/ReplayBanner.h"

namespace dropshaft {

RunHost::RunHost(RunHostOptions options, engine::Engine& engine, engine::TapeInput& tape, RunKeeper& keeper,
                 ReplayPlayer* player)
    : options_(std::move(options)),
      engine_(engine),
      tape_(tape),
      keeper_(keeper),
      player_(player),
      recorder_(options_.gameVersion, tape) {}

void RunHost::EndRunAtMenu() {
  if (active_) EndRun(RunEnd::Menu);
}

void RunHost::BeginRun() {
  // The old run must end before the choices below: EndRun sets lastKind_ and lastEnd_, and reports
  // a process replay as ended, so that a restart in the middle of one is not taken for the replay
  // again.
  if (active_) EndRun(RunEnd::Restart);
  playerRun_ = player_ != nullptr && player_->Pending();
  // The replay played (never copied: a long one holds much input), or one
  // taken from the menu's choice.
  std::optional<Replay> chosen;
  const Replay* watched = nullptr;
  if (playerRun_) {
    watched = &player_->Played();
  } else if (watchNext_ && watchReplay_) {
    chosen = std::move(watchReplay_);
    watchReplay_.reset();
  } else if (watchNext_) {
    std::string error;
    chosen = keeper_.Best(error);
    // A best run that does not fit leaves error empty, which selects the fallback text in the
    // warning. With nothing chosen, the run becomes a daily or normal one.
    if (chosen && !Fits(*chosen)) chosen.reset();
    if (!chosen) engine::Log::Warning(fmt::format("The best run cannot be watched: {}.", error.empty() ? "it was recorded with other settings" : error));
  }
  if (chosen) watched = &*chosen;
  // Restarting a daily run stays on the daily shaft; leaving it through the menu sets lastEnd_ to
  // Menu, so the next run is normal unless asked otherwise.
  const bool daily = dailyNext_ || options_.dailyDate ||
                     (lastKind_ == RunKind::Daily && lastEnd_ == RunEnd::Restart);
  dailyNext_ = false;
  watchNext_ = false;

  std::uint64_t seed = 0;
  daily_.reset();
  watchedPlayer_.clear();
  if (watched) {
    kind_ = RunKind::Watch;
    seed = watched->seed;
    steeringHint_ = watched->steeringHint;
    safeArea_ = watched->settings.safeArea;
    daily_ = watched->daily;
    watchedPlayer_ = watched->player;
    // The player's tape is playing already, its lead frame read by the menu.
    if (!playerRun_) tape_.Play(watched->frames);
  } else if (daily) {
    kind_ = RunKind::Daily;
    daily_ = DailyDate();
    seed = RunSeeds::Daily(*ParseDate(*daily_));
  } else {
    kind_ = RunKind::Normal;
    // normalRuns_ counts normal runs alone, so daily or watched runs in between do not shift the
    // sequence. With process seed 7 the first normal run gets 7 and the second ForRun(7, 1).
    seed = options_.processSeed ? RunSeeds::ForRun(*options_.processSeed, normalRuns_) : RunSeeds::Fresh();
    ++normalRuns_;
  }
  RunSeeds::Apply(seed);
  if (kind_ != RunKind::Watch) {
    const RunSettings settings = SettingsNow();
    // The first run in a mode teaches it; its replay repeats that from the
    // file, whatever the flags say by then.
    steeringHint_ = !Settings::SteeringIntroduced(settings.inputMode);
    safeArea_ = settings.safeArea;
    std::string player;
    if (Clients::HasGameServices() && Clients::GameServices().IsAuthenticated())
      player = engine::OneLine(Clients::GameServices().UserName(), Replay::MaxPlayerNameBytes - 3);
    recorder_.Begin(seed, daily_, settings, steeringHint_, std::move(player));
    recordedFrames_ = 0;
    overLong_ = false;
  }
  watching_.reset();
  active_ = true;
}

void RunHost::AddRunWatcher() {
  if (!active_) return;
  if (kind_ == RunKind::Watch) scenes::BuildReplayBanner(engine_, !playerRun_);
  // Last of the scene, so it sees every frame as the others left it.
  watching_ = engine_.CreateEntity("RunWatcher").AddComponent<RunWatcher>().result;
}

void RunHost::EndRun(RunEnd end) {
  active_ = false;
  lastKind_ = kind_;
  lastEnd_ = end;
  // A run that ends before AddRunWatcher was called has no report and counts as all zeros.
  RunReport result = watching_ ? *watching_ : RunReport{};
  result.end = end;
  watching_.reset();
  engine::Log::Info(fmt::format("{} ended: {}", kind_ == RunKind::Watch ? "The replay" : kind_ == RunKind::Daily ? "The daily run" : "The run",
                                result.Line()));
  // Watched runs return before the recorder and the keeper, so a replay is never stored or passed
  // to runEnded as a new run.
  if (kind_ == RunKind::Watch) {
    if (playerRun_) {
      player_->Ended(result);
    } else {
      watched_ = result;
      tape_.StopPlaying();
    }
    return;
  }
  // The recorder is ended before the length check, so an over-long recording is closed too.
  Replay run = recorder_.End(result);
  if (overLong_) {
    // A replay may hold two hours; this run's input was not kept past them.
    engine::Log::Warning(fmt::format("The run lasted {} frames, longer than the {} (two hours) a replay holds: its "
                                     "score counts, but it is kept as no replay.",
                                     result.frames, options_.maxRecordedFrames));
    keeper_.NotKept();
    return;
  }
  // run has been moved from here, so the callback gets the replay that Keep returns.
  const Replay& kept = keeper_.Keep(std::move(run), kind_);
  if (options_.runEnded) options_.runEnded(kept);
}

bool RunHost::WatchNext(Replay replay) {
  // A refused replay leaves an earlier choice in place.
  if (!Fits(replay)) return false;
  watchReplay_ = std::move(replay);
  watchNext_ = true;
  return true;
}

void RunHost::AfterFrame() {
  // With a limit of 3, the fourth counted frame sets overLong_, while a run of exactly 3 is still
  // kept. Testing overLong_ before the increment makes this happen once a run.
  if (active_ && kind_ != RunKind::Watch && !overLong_ && ++recordedFrames_ > options_.maxRecordedFrames) {
    // Memory stays bounded however long the ball lives.
    overLong_ = true;
    tape_.StopRecording();
  }
  if (!active_ || kind_ != RunKind::Watch) return;
  // Escape is read from the live device because the tape is feeding recorded input. The process's
  // own replay ignores it and plays to its end.
  const bool stopped = !playerRun_ && tape_.LiveKeyDown(engine::Key::Escape);
  if (!tape_.PlaybackEnded() && !stopped) return;
  // Ending the run before the menu loads clears active_, so EndRunAtMenu then finds nothing to
  // end. A process replay loads no scene: its report tells the caller it is done.
  EndRun(RunEnd::Cut);
  if (!playerRun_) engine_.LoadScene(SceneIndex::Menu);
}

void RunHost::Finish() {
  if (active_) EndRun(RunEnd::Cut);
}

void RunHost::StoreDailyScore(int score) {
  // A watched daily replay also fills daily_, so the kind is tested to keep its score from being
  // offered. The date is the one fixed in BeginRun, so a run that passes midnight UTC counts for
  // the day it started.
  if (active_ && kind_ == RunKind::Daily && daily_) keeper_.OfferDaily(*daily_, score);
}

std::string RunHost::DailyDate() const {
  return options_.dailyDate ? *options_.dailyDate : FormatDate(TodayUtc());
}

std::optional<int> RunHost::DailyBest() { return keeper_.DailyBest(DailyDate()); }

bool RunHost::Fits(const Replay& replay) const {
  return replay.gameVersion == options_.gameVersion && replay.settings.PlaysAlike(SettingsNow());
}

RunSettings RunHost::SettingsNow() const {
  return RunSettings{.inputMode = Settings::GetInputMode(),
                     .tiltSensitivity = Settings::GetTiltSensivity(),
                     .desktopKeys = engine_.App().IsEditor(),
                     .screenWidth = engine_.ScreenWidth(),
                     .screenHeight = engine_.ScreenHeight(),
                     .adsSupported = options_.adsSupported,
                     .adsFail = options_.adsFail,
                     .safeArea = RunSettings::FitSafeArea(engine_.SafeArea(), engine_.ScreenWidth(),
                                                          engine_.ScreenHeight())};
}

std::optional<int> RunHost::BestReplayScore() {
  std::string error;
  const auto best = keeper_.Best(error);
  // The same test as in BeginRun, so no score is given for a best run that would be refused when
  // watched.
  if (!best || !Fits(*best)) return std::nullopt;
  return best->score;
}

}  // namespace dropshaft
