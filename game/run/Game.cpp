#include "game/run/Game.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/application/Application.h"
#include "engine/assembly/EngineAssembly.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/InputDevices.h"
#include "engine/input/TapeInput.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/prefs/Persistence.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenLayer.h"
#include "engine/ui/UiSystem.h"
#include "game/clients/ClientsPump.h"
#include "game/clients/GPGSIds.h"
#include "game/identity/SceneIndex.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"
#include "game/replay/RunSeeds.h"
#include "game/run/ProcessState.h"
#include "game/run/ReplayPlayer.h"
#include "game/run/RunHost.h"
#include "game/run/RunKeeper.h"
#include "game/run/SceneList.h"
#include "game/widgets/ClientOverlayStyle.h"
#include "game/widgets/ShaftReel.h"
#include "game/widgets/UiKit.h"
#include "services/LocalGameServices.h"
#include "services/LocalRewardedAds.h"
#include "services/overlays/GameServicesOverlay.h"
#include "services/overlays/RewardedVideoOverlay.h"

namespace dropshaft {
namespace {
constexpr float FixedFrameTime = 1.0f / 60.0f;
}  // namespace

GameOptions GameOptions::ForReplay(Replay replay) {
  const RunSettings& s = replay.settings;
  GameOptions options;
  options.screenWidth = s.screenWidth;
  options.screenHeight = s.screenHeight;
  options.desktopKeys = s.desktopKeys;
  options.adsSupported = s.adsSupported;
  options.adsFail = s.adsFail;
  options.inputMode = s.inputMode;
  options.tiltSensitivity = s.tiltSensitivity;
  options.replay = std::move(replay);
  return options;
}

Game::Game(GameOptions options, engine::Painter& painter, std::unique_ptr<engine::InputBackend> live)
    : options_(std::move(options)) {
  // The stored best run is believed once it has played out, and playing
  // resets the process's values: before this game sets its own.
  keeper_ = std::make_unique<RunKeeper>(options_.dataFolder, options_.dataWritable, options_.recordFile);
  if (!options_.replay) keeper_->PlayStoredBest();
  ResetProcessState(options_.seed);
  // A replay's best score starts from nothing, as its empty store would
  // give, without deriving the key that reading and writing that store
  // takes.
  if (options_.replay) ScoreController::KeepInMemory();
  const GameOptions& o = options_;

  // The stores and the clients first: the settings load as the engine is
  // made, and the clients answer from the first frame.
  prefs_ = o.dataFolder.empty() ? std::make_unique<engine::PrefsStore>()
                                : std::make_unique<engine::PrefsStore>(o.dataFolder);
  prefsInUse_.emplace(*prefs_);
  if (o.inputMode) Settings::SetInputMode(*o.inputMode);
  if (o.tiltSensitivity) Settings::SetTiltSensivity(*o.tiltSensitivity);
  if (o.online) {
    OpenOnlineServices();
  } else {
    services::LocalGameServicesOptions servicesOptions;
    servicesOptions.catalog = GPGSIds::Catalog();
    servicesOptions.dataFolder = o.dataFolder;
    servicesOptions.signInFails = o.signInFails;
    gameServices_ = std::make_unique<services::LocalGameServices>(std::move(servicesOptions));
  }
  services::LocalRewardedAdsOptions adsOptions;
  adsOptions.supported = o.adsSupported;
  adsOptions.videoFails = o.adsFail;
  rewardedAds_ = std::make_unique<services::LocalRewardedAds>(adsOptions);
  services::GameServices* client =
      gameServices_ ? static_cast<services::GameServices*>(gameServices_.get()) : &onlineServices_->Services();
  clientsInUse_.emplace(client, rewardedAds_.get());
  if (!o.dataWritable) {
    prefs_->KeepChangesInMemory();
    if (gameServices_) gameServices_->KeepRecordsInMemory();
    if (onlineServices_) onlineServices_->KeepRecordsInMemory();
  }

  engine::EngineConfig config;
  // Every run is recorded, and a replay must play out as the run did: every
  // frame lasts exactly 1/60 s of game time, and the generator's job is
  // always taken in on its first poll, whatever the machine's load. A
  // window paces the frames at 60 a second; a machine that cannot keep up
  // plays slower rather than skipping.
  config.fixedFrameTime = FixedFrameTime;
  config.screenWidth = o.screenWidth;
  config.screenHeight = o.screenHeight;
  config.framesDrawn = o.framesDrawn;
  // A window overlaps the generator's job with drawing; a game nobody
  // watches (headless, a verification) would only wait for it.
  config.jobsOnWorker = o.drawEveryFrame;
  engine_ = engine::AssembleEngine(config);
  engine::Engine& engine = *engine_;
  engine.Jobs().SetRepeatable(true);
  // The stores are written by the engine's persistence; only a settings
  // change flushes the preference store itself as well.
  engine.Stores().Register(*prefs_);
  // The game flushes the preference store itself when a setting changes:
  // the data folder is checked first then too.
  prefs_->SetBeforeFlush([&stores = engine.Stores()] { stores.CheckBeforeWriting(); });
  if (gameServices_) engine.Stores().Register(*gameServices_);
  if (onlineServices_) engine.Stores().Register(*onlineServices_);
  engine.App().SetIsEditor(o.desktopKeys);

  // Whatever plays, the game reads its input through the tape.
  auto tape = std::make_unique<engine::TapeInput>(std::move(live));
  tape_ = tape.get();
  engine.Devices().SetBackend(std::move(tape));

  animation_ = std::make_unique<engine::AnimationSystem>(engine);
  ui_ = std::make_unique<engine::UiSystem>(engine);
  render_ = std::make_unique<engine::RenderSystem>(engine, painter);
  render_->AddScreenLayer(ui_.get());
  render_->SetDrawEveryFrame(o.drawEveryFrame);
  clientsPump_ = std::make_unique<ClientsPump>(engine);
  // The clients' own screens lie over the game's UI; their places in the
  // frame (engine::HookPlace), not the order they are made in, give them the
  // pointer first.
  if (gameServices_) {
    servicesOverlay_ = std::make_unique<services::GameServicesOverlay>(engine, *gameServices_);
    render_->AddScreenLayer(servicesOverlay_.get());
  } else {
    onlineScreens_ = onlineServices_->OpenScreens(engine, ClientOverlayStyle());
    render_->AddScreenLayer(onlineScreens_.get());
  }
  videoOverlay_ = std::make_unique<services::RewardedVideoOverlay>(engine, *rewardedAds_);
  // The video is a reel of the game's own, drawn by the overlay's painter.
  videoOverlay_->SetStage(DrawShaftReel);
  render_->AddScreenLayer(videoOverlay_.get());

  // The replay's input moves to its player: a long one is held once.
  if (options_.replay) player_ = std::make_unique<ReplayPlayer>(std::move(*options_.replay));
  RunHostOptions hostOptions;
  hostOptions.processSeed = o.seed;
  hostOptions.dailyDate = o.dailyDate;
  hostOptions.adsSupported = rewardedAds_->IsSupported();
  hostOptions.adsFail = o.adsFail;
  hostOptions.maxRecordedFrames = o.maxRecordedFrames;
  // Every run of the player's that scored goes to the server, which keeps
  // each player's best on its boards.
  if (onlineServices_) {
    hostOptions.runEnded = [online = onlineServices_.get()](const Replay& run) {
      if (run.score > 0) online->SubmitRun(run.ToJson());
    };
  }
  runs_ = std::make_unique<RunHost>(std::move(hostOptions), engine, *tape_, *keeper_, player_.get());
  runsInUse_.emplace(runs_.get());
  engine.Stores().Register(*keeper_);
  RegisterScenes(engine, runs_.get());
}

// Our server's game service: the player of this device, its outbox in the
// data folder, runs sent as they end, and boards' runs watched here.
void Game::OpenOnlineServices() {
  OnlineClientHooks o;
  o.catalog = GPGSIds::Catalog();
  o.dataFolder = options_.dataFolder;
  // The best run backs the best score, when it is the run that made it.
  o.runBehindScore = [this](std::int64_t score) -> std::optional<std::string> {
    if (!keeper_) return std::nullopt;
    std::string error;
    const auto best = keeper_->Best(error);
    if (!best || best->score != score) return std::nullopt;
    return best->ToJson();
  };
  o.watchRun = [this](std::string document) {
    std::string error;
    auto replay = Replay::FromJson(document, error);
    if (!replay || !runs_ || !runs_->WatchNext(std::move(*replay))) {
      engine::Log::Warning("Online play: that run cannot be watched here (another version of the game, or other "
                           "settings that shape play).");
      return;
    }
    engine_->LoadScene(SceneIndex::Game);
  };
  o.today = [] { return FormatDate(TodayUtc()); };
  onlineServices_ = options_.online->makeClient(std::move(o));
}

Game::~Game() {
  Finish();
  // The engine, and its persistence, go before the preference store.
  prefs_->SetBeforeFlush({});
}

void Game::Boot() {
  engine_->BootScene(SceneIndex::Menu);
  if (player_) player_->Start(*engine_, *tape_);
}

void Game::Step(float realDelta) {
  engine_->RunFrame(realDelta);
  runs_->AfterFrame();
}

void Game::Finish() {
  if (finished_) return;
  finished_ = true;
  runs_->Finish();
  // The run that just ended goes out before the game does (a desktop
  // waits a moment for the server; a page cannot).
  if (onlineServices_) onlineServices_->Drain(3.0);
  // A store that cannot be written has said so; the run itself went well.
  engine_->NotifyQuit();
}

bool Game::ReplayDone() const { return player_ && !player_->Pending(); }

std::optional<RunReport> Game::ReplayReport() const {
  return player_ ? player_->Report() : std::nullopt;
}

}  // namespace dropshaft
