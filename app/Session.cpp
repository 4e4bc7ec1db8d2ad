#include "app/Session.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/DataFolderChoice.h"
#include "app/StopSignal.h"
#include "app/autopilot/Autopilot.h"
#include "app/autopilot/Summary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/application/Application.h"
#include "engine/application/FramePacer.h"
#include "engine/sdl/Window.h"
#include "engine/assembly/EngineAssembly.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/input/InputDevices.h"
#include "engine/input/ScriptedInput.h"
#include "engine/sdl/SdlInputBackend.h"
#include "engine/input/TapeInput.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/prefs/Persistence.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/MixerAudioDevice.h"
#include "engine/render/NullPainter.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/Screenshot.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SoftwareCanvas.h"
#include "engine/ui/UiSystem.h"
#include "game/clients/Clients.h"
#include "game/clients/ClientsPump.h"
#include "game/clients/GPGSIds.h"
#include "game/persistence/Settings.h"
#include "game/replay/RunSeeds.h"
#include "game/run/RunRecorder.h"
#include "game/run/SceneList.h"
#include "game/scenes/GameScene.h"
#include "services/LocalGameServices.h"
#include "services/LocalRewardedAds.h"
#include "services/online/OnlineGameServices.h"
#include "services/online/OnlineServicesScreens.h"
#include "services/online/PlatformHttp.h"
#include "services/overlays/GameServicesOverlay.h"
#include "services/overlays/RewardedVideoOverlay.h"
#include "toolkit/Pcg.h"
#include "toolkit/SecureBytes.h"
#include "app/PngPicture.h"
#include "game/scenes/UiKit.h"

#ifndef DROPSHAFT_VERSION
#define DROPSHAFT_VERSION "0.0.0"
#endif

namespace dropshaft {
namespace {

constexpr std::string_view AppName = "dropshaft";
constexpr float FixedFrameTime = 1.0f / 60.0f;

}  // namespace

// Everything one run holds, in the order it is built. Members are destroyed
// in reverse: the frame hooks leave the engine first, the engine's
// entities say goodbye while the stores and clients they use still exist,
// and the renderer goes only after the painter and fonts that draw with it.
struct Session::Parts {
  DataFolderChoice data;  // its lock goes last, after every store's final write
  std::unique_ptr<engine::PrefsStore> prefs;
  std::optional<engine::ScopedPlayerPrefs> prefsInUse;
  // One of the two game services: the local one, or our server's.
  std::unique_ptr<services::LocalGameServices> gameServices;
  std::unique_ptr<services::online::OnlineGameServices> onlineServices;
  std::unique_ptr<services::LocalRewardedAds> rewardedAds;
  std::optional<ScopedClients> clientsInUse;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::SoftwareCanvas> canvas;
  std::unique_ptr<engine::FontCache> fonts;
  std::unique_ptr<engine::Painter> painter;
  SDL_Renderer* renderer = nullptr;  // what the painter draws to; none when nothing is drawn
  std::unique_ptr<Autopilot> autopilot;  // the engine's scripted input calls it
  // Every run goes through it; the engine's scenes call it, so it outlives them.
  std::unique_ptr<RunRecorder> runs;
  std::optional<ScopedRunDirector> runsInUse;
  std::unique_ptr<engine::Engine> engine;
  engine::TapeInput* tape = nullptr;  // the engine's input backend
  std::unique_ptr<engine::AnimationSystem> animation;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<ClientsPump> clientsPump;
  std::unique_ptr<services::GameServicesOverlay> servicesOverlay;
  std::unique_ptr<services::online::OnlineServicesScreens> onlineScreens;
  std::unique_ptr<services::RewardedVideoOverlay> videoOverlay;
  engine::FramePacer pacer;
};

Session::Session(RunOptions options) : options_(std::move(options)) {}

Session::~Session() { Finish(); }

bool Session::Start() {
  if (started_) return running_;
  started_ = true;
  engine::Log::Init(options_.logLevel);
  if (options_.headless) {
    // Nothing of SDL: a headless run draws (for a screenshot) on a software
    // surface, which needs no SDL subsystem, and catches Ctrl+C itself.
    CatchStopSignals();
  } else {
    SDL_SetMainReady();
    // Events only; the window and the sound start their own subsystems.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "dropshaft: SDL could not start: %s\n", SDL_GetError());
      exitCode_ = 1;
      return false;
    }
    sdlStarted_ = true;
  }
  parts_ = std::make_unique<Parts>();
  if (!ReadReplay()) return false;
  if (!options_.headless && !OpenWindow()) {
    exitCode_ = NoDisplayExitCode;
    return false;
  }
  engine::Log::Info(fmt::format("Dropshaft {} starting {} at {}x{}.", DROPSHAFT_VERSION,
                                options_.headless ? std::string("headless")
                                                  : "in a window (renderer " + parts_->window->RendererName() + ")",
                                options_.windowWidth, options_.windowHeight));
  OpenStoresAndClients();
  SeedRandomness();
  AssembleEngine();
  OpenPainter();
  ConnectApplication();
  ChooseInput();
  AddFrameSystems();
  StartRuns();
  RegisterScenes(*parts_->engine, parts_->runs.get());
  parts_->engine->BootScene(BootSceneIndex);
  if (replay_) {
    // The menu's one frame reads the frame read just before the run began;
    // the game scene is loaded at its end, as it was when it was recorded.
    engine::InputTape tape{replay_->lead};
    tape.Append(replay_->frames);
    parts_->tape->Play(std::move(tape));
    parts_->engine->LoadScene(scenes::kGameSceneIndex);
  }
  running_ = !ShouldStop();
  return true;
}

// The window first: without a display nothing else is worth doing.
bool Session::OpenWindow() {
  engine::WindowSettings settings;
  settings.logicalWidth = options_.windowWidth;
  settings.logicalHeight = options_.windowHeight;
  auto opened = engine::Window::Open(settings);
  if (!opened.window) {
    std::fprintf(stderr, "dropshaft: cannot open a window: %s. To play without a display, run: dropshaft --headless\n",
                 opened.error.c_str());
    return false;
  }
  parts_->window = std::move(opened.window);
  return true;
}

void Session::OpenStoresAndClients() {
  Parts& p = *parts_;
  // A replay played back touches nothing of the player's: its stores live
  // in memory and start from the settings it was recorded with.
  if (!replay_) p.data = DataFolderChoice::Make(AppName, options_.dataDir);
  const DataFolderChoice& data = p.data;
  data_ = data.folder;
  dataWritable_ = data.writable;
  p.prefs = data.folder.empty() ? std::make_unique<engine::PrefsStore>()
                                : std::make_unique<engine::PrefsStore>(data.folder);
  p.prefsInUse.emplace(*p.prefs);
  if (replay_) {
    Settings::SetInputMode(replay_->settings.inputMode);
    Settings::SetTiltSensivity(replay_->settings.tiltSensitivity);
  }

  // A replay played back talks to no server: it reports nothing.
  if (options_.services == ServicesMode::Online && !replay_) {
    OpenOnlineServices();
  } else {
    services::LocalGameServicesOptions servicesOptions;
    servicesOptions.catalog = GPGSIds::Catalog();
    servicesOptions.dataFolder = data.folder;
    servicesOptions.signInFails = options_.services == ServicesMode::Offline;
    p.gameServices = std::make_unique<services::LocalGameServices>(std::move(servicesOptions));
  }
  services::LocalRewardedAdsOptions adsOptions;
  adsOptions.supported = replay_ ? replay_->settings.adsSupported : options_.ads != AdsMode::Unsupported;
  adsOptions.videoFails = replay_ ? replay_->settings.adsFail : options_.ads == AdsMode::Fail;
  p.rewardedAds = std::make_unique<services::LocalRewardedAds>(adsOptions);
  services::GameServices* client = p.gameServices ? static_cast<services::GameServices*>(p.gameServices.get())
                                                   : p.onlineServices.get();
  p.clientsInUse.emplace(client, p.rewardedAds.get());
  if (!data.writable) {
    p.prefs->KeepChangesInMemory();
    if (p.gameServices) p.gameServices->KeepRecordsInMemory();
    if (p.onlineServices) p.onlineServices->KeepRecordsInMemory();
  }
}

// Our server's game service: the player of this device, its outbox in the
// data folder, runs sent as they end, and boards' runs watched here.
void Session::OpenOnlineServices() {
  Parts& p = *parts_;
  services::online::OnlineGameServicesOptions o;
  o.serverUrl = options_.server;
  o.catalog = GPGSIds::Catalog();
  o.dataFolder = p.data.folder;
  o.playerName = options_.playerName;
  o.randomBytes = Velmora::SecureBytes::Source();
  o.http = services::online::MakePlatformHttpClient();
  // The best run backs the best score, when it is the run that made it.
  o.runBehindScore = [&p](std::int64_t score) -> std::optional<std::string> {
    if (!p.runs) return std::nullopt;
    const auto best = p.runs->BestReplay();
    if (!best || best->score != score) return std::nullopt;
    return best->ToJson();
  };
  o.decodePicture = &DecodePngPicture;
  o.watchRun = [&p](std::string document) {
    std::string error;
    auto replay = Replay::FromJson(document, error);
    if (!replay || !p.runs || !p.engine || !p.runs->WatchNext(std::move(*replay))) {
      engine::Log::Warning("Online play: that run cannot be watched here (another version of the game, or other "
                           "settings that shape play).");
      return;
    }
    p.engine->LoadScene(scenes::kGameSceneIndex);
  };
  o.today = [] { return FormatDate(TodayUtc()); };
  p.onlineServices = std::make_unique<services::online::OnlineGameServices>(std::move(o));
}

void Session::SeedRandomness() {
  if (!options_.seed) return;
  engine::Random::InitState(*options_.seed);
  Velmora::Pcg::SeedDefault(*options_.seed);
}

void Session::AssembleEngine() {
  Parts& p = *parts_;
  engine::EngineConfig config;
  // Every run is recorded, and a replay must play out as the run did: every
  // frame lasts exactly 1/60 s of game time, and the generator's job is
  // always taken in on its first poll, whatever the machine's load. A
  // window paces the frames at 60 a second; a machine that cannot keep up
  // plays slower rather than skipping.
  config.fixedFrameTime = FixedFrameTime;
  config.screenWidth = options_.windowWidth;
  config.screenHeight = options_.windowHeight;
  p.engine = engine::AssembleEngine(config);
  engine::Engine& engine = *p.engine;
  engine.Jobs().SetRepeatable(true);
  // The stores are written by the engine's persistence (the run files too,
  // once they exist: StartRuns); only a settings change flushes the
  // preference store itself as well.
  engine.Stores().Keep(*p.prefs);
  if (p.gameServices) engine.Stores().Keep(*p.gameServices);
  if (p.onlineServices) engine.Stores().Keep(*p.onlineServices);
  if (options_.headless) {
    engine::Log::Info("Headless run: the sound is silent.");
  } else {
    engine.Audio().OpenDevice(engine::MixerAudioDevice::Opener());
  }
}

// Drawing: the window, an off-screen canvas for a headless screenshot, or
// nothing at all.
void Session::OpenPainter() {
  Parts& p = *parts_;
  if (p.window) {
    p.renderer = p.window->Renderer();
  } else if (!options_.screenshot.empty()) {
    p.canvas = engine::SoftwareCanvas::Create(options_.windowWidth, options_.windowHeight);
    if (p.canvas) p.renderer = p.canvas->Renderer();
  }
  if (p.renderer != nullptr) {
    p.fonts = engine::FontCache::Open();
    p.painter = std::make_unique<engine::SdlPainter>(p.renderer, p.fonts.get());
  } else {
    p.painter = std::make_unique<engine::NullPainter>(options_.windowWidth, options_.windowHeight);
  }
}

// What the game may ask of the platform: links, the screen saver, and
// whether this is a development run.
void Session::ConnectApplication() {
  engine::Application& app = parts_->engine->App();
  if (parts_->window) {
    app.SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    app.SetNeverSleepHandler([](bool never) {
      if (never) SDL_DisableScreenSaver();
      else SDL_EnableScreenSaver();
    });
  }
#if !defined(__ANDROID__)
  // On a desktop the run is a development run, where the keys steer,
  // unless it is asked to behave as a phone.
  app.SetIsEditor(!options_.phone);
#endif
  if (replay_) app.SetIsEditor(replay_->settings.desktopKeys);
}

// The autopilot, the person at the window, or (headless) nobody.
void Session::ChooseInput() {
  Parts& p = *parts_;
  std::unique_ptr<engine::InputBackend> live;
  if (options_.autoplay) {
    p.autopilot = std::make_unique<Autopilot>(Autopilot::Options{
        .seed = static_cast<std::uint32_t>(options_.seed.value_or(1)), .runs = options_.runs});
    auto scripted = std::make_unique<engine::ScriptedInput>();
    scripted->SetDriver([pilot = p.autopilot.get()](engine::Engine& e, engine::ScriptedInput& input) {
      pilot->Drive(e, input);
    });
    live = std::move(scripted);
  } else if (p.window) {
    live = std::make_unique<engine::SdlInputBackend>();
  } else {
    live = std::make_unique<engine::ScriptedInput>();
  }
  // Whatever plays, the game reads its input through the tape.
  auto tape = std::make_unique<engine::TapeInput>(std::move(live));
  p.tape = tape.get();
  p.engine->Devices().SetBackend(std::move(tape));
}

bool Session::ReadReplay() {
  const std::string& file = !options_.verify.empty() ? options_.verify : options_.replay;
  if (file.empty()) return true;
  std::string error;
  std::string version;
  replay_ = Replay::ReadFile(file, error, nullptr, &version);
  if (!version.empty() && version != DROPSHAFT_VERSION) {
    std::fprintf(stderr, "dropshaft: %s was recorded by dropshaft %s; this is dropshaft %s, which cannot replay it\n",
                 engine::OneLine(file).c_str(), engine::OneLine(version, 64).c_str(), DROPSHAFT_VERSION);
    replay_.reset();
    exitCode_ = NotVerifiedExitCode;
    return false;
  }
  if (!replay_) {
    std::fprintf(stderr, "dropshaft: %s is not a replay that can be played: %s\n", engine::OneLine(file).c_str(),
                 engine::EscapeControls(error).c_str());
    exitCode_ = UnreadableReplayExitCode;
    return false;
  }
  // The camera's view is cut from the screen the run was played on.
  options_.windowWidth = replay_->settings.screenWidth;
  options_.windowHeight = replay_->settings.screenHeight;
  return true;
}

void Session::StartRuns() {
  Parts& p = *parts_;
  RunRecorderOptions o;
  o.gameVersion = DROPSHAFT_VERSION;
  o.processSeed = options_.seed;
  if (options_.daily) o.dailyDate = options_.date.empty() ? FormatDate(TodayUtc()) : options_.date;
  o.dataFolder = data_;
  o.dataWritable = dataWritable_;
  o.recordFile = options_.record;
  o.replay = replay_;
  o.adsSupported = p.rewardedAds->IsSupported();
  o.adsFail = replay_ ? replay_->settings.adsFail : options_.ads == AdsMode::Fail;
  // Every run of the player's that scored goes to the server, which keeps
  // each player's best on its boards.
  if (p.onlineServices) {
    o.runEnded = [online = p.onlineServices.get()](const Replay& run) {
      if (run.score > 0) online->SubmitRun(run.ToJson());
    };
  }
  p.runs = std::make_unique<RunRecorder>(std::move(o), *p.tape);
  p.runsInUse.emplace(p.runs.get());
  p.engine->Stores().Keep(*p.runs);
}

void Session::AddFrameSystems() {
  Parts& p = *parts_;
  engine::Engine& engine = *p.engine;
  p.animation = std::make_unique<engine::AnimationSystem>(engine);
  p.ui = std::make_unique<engine::UiSystem>(engine);
  p.render = std::make_unique<engine::RenderSystem>(engine, *p.painter);
  p.render->AddScreenLayer(p.ui.get());
  // Headless, nobody sees the frames: only the last one is drawn, for the screenshot.
  p.render->SetDrawEveryFrame(!options_.headless);
  p.clientsPump = std::make_unique<ClientsPump>(engine);
  // The clients' own screens lie over the game's UI; their places in the
  // frame (engine::HookPlace), not the order they are made in, give them the
  // pointer first.
  if (p.gameServices) {
    p.servicesOverlay = std::make_unique<services::GameServicesOverlay>(engine, *p.gameServices);
    p.render->AddScreenLayer(p.servicesOverlay.get());
  } else {
    namespace palette = scenes::palette;
    p.onlineScreens = std::make_unique<services::online::OnlineServicesScreens>(
        engine, *p.onlineServices,
        services::OverlayStyle{.background = palette::kBackground,
                               .panel = palette::kPanel,
                               .text = palette::kText,
                               .dimText = palette::kTextDim,
                               .accent = palette::kTeal,
                               .gold = palette::kAmber,
                               .warning = palette::kCoral,
                               .disabled = palette::kDisabled});
    p.render->AddScreenLayer(p.onlineScreens.get());
  }
  p.videoOverlay = std::make_unique<services::RewardedVideoOverlay>(engine, *p.rewardedAds);
  p.render->AddScreenLayer(p.videoOverlay.get());
}

bool Session::ShouldStop() {
  const engine::Engine& engine = *parts_->engine;
  if (parts_->engine->App().QuitRequested()) return true;
  if (options_.frames && frames_ >= *options_.frames) return true;
  if (options_.seconds && engine.Clock().unscaledTime + 1e-6 >= *options_.seconds) return true;
  if (parts_->runs->ReplayDone()) return true;
  return options_.headless && StopSignalled();
}

bool Session::Step() {
  if (!running_) return false;
  Parts& p = *parts_;
  engine::Engine& engine = *p.engine;
  const float delta = p.pacer.MeasureFrame();
  if (p.window) {
    p.window->SetVSync(engine.App().VSyncCount());
    p.window->BeginFrame();
  }
  engine.RunFrame(delta);
  p.runs->AfterFrame(engine);
  ++frames_;
  running_ = !ShouldStop();
  // The last frame is the one the screenshot shows; a window's picture is
  // gone once it has been presented.
  if (!running_ && !options_.screenshot.empty()) SaveScreenshot();
  if (p.window) p.window->Present();
  return running_;
}

void Session::WaitForNextFrame() {
  if (running_ && parts_->window) parts_->pacer.WaitForNextFrame(parts_->engine->App().TargetFrameRate());
}

void Session::SaveScreenshot() {
  Parts& p = *parts_;
  if (options_.headless) p.render->Draw(*p.engine);
  if (p.renderer == nullptr) {
    engine::Log::Error("No screenshot: nothing could be drawn to.");
    exitCode_ = 1;
  } else if (auto error = engine::SaveScreenshot(p.renderer, options_.screenshot)) {
    engine::Log::Error(
        fmt::format("The screenshot could not be saved to {}: {}", engine::OneLine(options_.screenshot), *error));
    exitCode_ = 1;
  } else {
    engine::Log::Info(fmt::format("Screenshot saved to {}.", engine::OneLine(options_.screenshot)));
  }
}

// The run lines: of the run written to --record, of the run played back,
// and --verify's verdict.
void Session::ReportRuns() {
  const RunRecorder& runs = *parts_->runs;
  if (runs.RecordedRun()) std::printf("%s\n", runs.RecordedRun()->Line().c_str());
  if (!replay_) return;
  const RunReport replayed = runs.ReplayedRun().value_or(RunReport{});
  std::printf("%s\n", replayed.Line().c_str());
  if (options_.verify.empty()) return;
  const bool holds = replayed == replay_->result;
  std::printf("verify claimed_score=%d replayed_score=%d %s\n", replay_->score, replayed.score,
              holds ? "verified" : replayed.score == replay_->score ? "mismatch (the run differs)" : "mismatch");
  if (exitCode_ == 0) exitCode_ = holds ? VerifiedExitCode : NotVerifiedExitCode;
}

ServicesStanding Session::ServicesSummary() const {
  const Parts& p = *parts_;
  ServicesStanding standing;
  if (p.gameServices) {
    const auto rows = p.gameServices->AchievementRows();
    standing.signedIn = p.gameServices->IsAuthenticated();
    standing.achievements = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.unlocked; }));
  } else {
    const auto rows = p.onlineServices->AchievementRows();
    standing.signedIn = p.onlineServices->IsAuthenticated();
    standing.achievements = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.unlocked; }));
    standing.online = p.onlineServices->Link();
    standing.sent = p.onlineServices->RunsSent();
  }
  return standing;
}

int Session::Finish() {
  if (finished_) return exitCode_;
  finished_ = true;
  running_ = false;
  if (parts_ && parts_->engine) {
    Parts& p = *parts_;
    p.runs->Finish();
    // The run that just ended goes out before the game does (a desktop
    // waits a moment for the server; a page cannot).
    if (p.onlineServices) p.onlineServices->Drain(3.0);
    // A store that cannot be written has said so; the run itself went well.
    p.engine->NotifyQuit();
    engine::Log::Info(fmt::format("Dropshaft ended after {} frames.", frames_));
    if (p.autopilot) {
      std::printf("%s\n", SummaryLine(p.autopilot->Stats(), p.engine->ActiveSceneIndex(), ServicesSummary()).c_str());
    }
    ReportRuns();
    std::fflush(stdout);
  }
  parts_.reset();
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
  return exitCode_;
}

}  // namespace dropshaft
