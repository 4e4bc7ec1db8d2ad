#include "app/Runner.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Scenes.h"
#include "app/autopilot/Autopilot.h"
#include "app/autopilot/Summary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/app/Application.h"
#include "engine/app/FramePacer.h"
#include "engine/app/Window.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/ScriptedInput.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/FontCache.h"
#include "engine/render/NullPainter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/ui/UiSystem.h"
#include "game/services/Clients.h"
#include "game/services/ClientsPump.h"
#include "game/services/GPGSIds.h"
#include "services/LocalGameServices.h"
#include "services/LocalRewardedAds.h"
#include "services/overlays/GameServicesOverlay.h"
#include "services/overlays/RewardedVideoOverlay.h"
#include "toolkit/Pcg.h"

#ifndef DROPSHAFT_VERSION
#define DROPSHAFT_VERSION "0.0.0"
#endif

namespace dropshaft {
namespace {

constexpr std::string_view AppName = "dropshaft";
constexpr float FixedFrameTime = 1.0f / 60.0f;

// Where the preferences and service records are this run: empty when they
// stay in memory, and read but not written when the folder cannot be
// written; either way one line has said why.
struct DataFolderChoice {
  std::filesystem::path folder;
  bool writable = true;
};

DataFolderChoice OpenDataFolder(const std::string& explicitFolder) {
  const auto folder = engine::DataFolder::Locate(AppName, explicitFolder);
  if (!folder) {
    engine::Log::Warning("No data folder could be found (neither $XDG_DATA_HOME nor a home folder is set): "
                         "preferences are kept in memory for this run.");
    return {};
  }
  std::string error;
  if (!engine::DataFolder::Ensure(*folder, error)) {
    engine::Log::Warning(fmt::format("The data folder {} cannot be used ({}): preferences are kept in memory "
                                     "for this run.",
                                     folder->string(), error));
    return {};
  }
  if (!engine::DataFolder::CanWrite(*folder, error)) {
    engine::Log::Warning(fmt::format("The data folder {} cannot be written ({}): what is stored there is read, "
                                     "and this run's changes are kept in memory.",
                                     folder->string(), error));
    return {*folder, false};
  }
  return {*folder, true};
}

// Everything one run holds, in the order it is built. Members are destroyed
// in reverse: the frame hooks leave the engine first, the engine's
// entities say goodbye while the stores and clients they use still exist,
// and the renderer goes only after the painter and fonts that draw with it.
struct Session {
  std::unique_ptr<engine::PrefsStore> prefs;
  std::optional<engine::ScopedPlayerPrefs> prefsInUse;
  std::unique_ptr<services::LocalGameServices> gameServices;
  std::unique_ptr<services::LocalRewardedAds> rewardedAds;
  std::optional<ScopedClients> clientsInUse;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::SoftwareCanvas> canvas;
  std::unique_ptr<engine::FontCache> fonts;
  std::unique_ptr<engine::Painter> painter;
  std::unique_ptr<Autopilot> autopilot;  // the engine's scripted input calls it
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::AnimationSystem> animation;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<ClientsPump> clientsPump;
  std::unique_ptr<services::GameServicesOverlay> servicesOverlay;
  std::unique_ptr<services::RewardedVideoOverlay> videoOverlay;
};

// Ctrl+C in a terminal asks SDL to quit; a headless run has no window whose
// events would carry that, so it looks for the request itself.
bool QuitSignalled() {
  SDL_PumpEvents();
  const bool quit = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
  SDL_FlushEvents(SDL_QUIT + 1, SDL_LASTEVENT);
  return quit;
}

}  // namespace

int Runner::Run() {
  engine::Log::Init(options_.logLevel);
  SDL_SetMainReady();
  // Events only; the window and the sound start their own subsystems.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "dropshaft: SDL could not start: %s\n", SDL_GetError());
    return 1;
  }
  const bool headless = options_.headless;
  int exitCode = 0;
  {
    Session s;
    // The window first: without a display nothing else is worth doing.
    if (!headless) {
      engine::WindowSettings settings;
      settings.logicalWidth = options_.windowWidth;
      settings.logicalHeight = options_.windowHeight;
      auto opened = engine::Window::Open(settings);
      if (!opened.window) {
        std::fprintf(stderr,
                     "dropshaft: cannot open a window: %s. To play without a display, run: dropshaft --headless\n",
                     opened.error.c_str());
        SDL_Quit();
        return NoDisplayExitCode;
      }
      s.window = std::move(opened.window);
    }
    engine::Log::Info(fmt::format("Dropshaft {} starting {} at {}x{}.", DROPSHAFT_VERSION,
                                  headless ? std::string("headless")
                                           : "in a window (renderer " + s.window->RendererName() + ")",
                                  options_.windowWidth, options_.windowHeight));

    const DataFolderChoice data = OpenDataFolder(options_.dataDir);
    const std::filesystem::path& dataFolder = data.folder;
    s.prefs = dataFolder.empty() ? std::make_unique<engine::PrefsStore>()
                                 : std::make_unique<engine::PrefsStore>(dataFolder);
    s.prefsInUse.emplace(*s.prefs);

    services::LocalGameServicesOptions servicesOptions;
    servicesOptions.catalog = GPGSIds::Catalog();
    servicesOptions.dataFolder = dataFolder;
    servicesOptions.signInFails = options_.services == ServicesMode::Offline;
    s.gameServices = std::make_unique<services::LocalGameServices>(std::move(servicesOptions));
    services::LocalRewardedAdsOptions adsOptions;
    adsOptions.supported = options_.ads != AdsMode::Unsupported;
    adsOptions.videoFails = options_.ads == AdsMode::Fail;
    s.rewardedAds = std::make_unique<services::LocalRewardedAds>(adsOptions);
    s.clientsInUse.emplace(s.gameServices.get(), s.rewardedAds.get());
    if (!data.writable) {
      s.prefs->KeepChangesInMemory();
      s.gameServices->KeepRecordsInMemory();
    }

    if (options_.seed) {
      engine::Random::InitState(*options_.seed);
      Velmora::Pcg::SeedDefault(*options_.seed);
    }

    engine::EngineConfig config;
    if (headless || options_.fixedFrameTime) config.fixedFrameTime = FixedFrameTime;
    config.screenWidth = options_.windowWidth;
    config.screenHeight = options_.windowHeight;
    s.engine = std::make_unique<engine::Engine>(config);
    engine::Engine& engine = *s.engine;
    // A seeded run must give the same game every time: the generator's job
    // is then always taken in on its first poll, whatever the machine's load.
    if (options_.seed) engine.Jobs().SetRepeatable(true);
    engine.AddPersistHook([prefs = s.prefs.get()] { prefs->FlushIfDirty(); });

    if (headless) {
      engine::Log::Info("Headless run: the sound is silent.");
    } else {
      engine.Audio().OpenMixer();
    }

    // Drawing: the window, an off-screen canvas for a headless screenshot,
    // or nothing at all.
    SDL_Renderer* renderer = nullptr;
    if (s.window) {
      renderer = s.window->Renderer();
    } else if (!options_.screenshot.empty()) {
      s.canvas = engine::SoftwareCanvas::Create(options_.windowWidth, options_.windowHeight);
      if (s.canvas) renderer = s.canvas->Renderer();
    }
    if (renderer != nullptr) {
      s.fonts = engine::FontCache::Open();
      s.painter = std::make_unique<engine::SdlPainter>(renderer, s.fonts.get());
    } else {
      s.painter = std::make_unique<engine::NullPainter>(options_.windowWidth, options_.windowHeight);
    }

    engine::Application& app = engine.App();
    if (s.window) {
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
    if (options_.autoplay) {
      s.autopilot = std::make_unique<Autopilot>(Autopilot::Options{
          .seed = static_cast<std::uint32_t>(options_.seed.value_or(1)), .runs = options_.runs});
      auto scripted = std::make_unique<engine::ScriptedInput>();
      scripted->SetDriver([pilot = s.autopilot.get()](engine::Engine& e, engine::ScriptedInput& input) {
        pilot->Drive(e, input);
      });
      engine.SetInputBackend(std::move(scripted));
    } else if (s.window) {
      engine.SetInputBackend(std::make_unique<engine::SdlInputBackend>());
    } else {
      engine.SetInputBackend(std::make_unique<engine::ScriptedInput>());
    }

    s.animation = std::make_unique<engine::AnimationSystem>(engine);
    s.ui = std::make_unique<engine::UiSystem>(engine);
    s.render = std::make_unique<engine::RenderSystem>(engine, *s.painter);
    s.render->AddScreenLayer(s.ui.get());
    // Headless, nobody sees the frames: only the last one is drawn, for the screenshot.
    s.render->SetDrawEveryFrame(!headless);
    s.clientsPump = std::make_unique<ClientsPump>(engine);
    // The clients' own screens lie over the game's UI and take the pointer first.
    s.servicesOverlay = std::make_unique<services::GameServicesOverlay>(engine, *s.gameServices);
    s.videoOverlay = std::make_unique<services::RewardedVideoOverlay>(engine, *s.rewardedAds);
    s.render->AddScreenLayer(s.servicesOverlay.get());
    s.render->AddScreenLayer(s.videoOverlay.get());

    RegisterScenes(engine);
    engine.BootScene(BootSceneIndex);

    engine::FramePacer pacer;
    int frames = 0;
    auto shouldStop = [&] {
      if (app.QuitRequested()) return true;
      if (options_.frames && frames >= *options_.frames) return true;
      if (options_.seconds && engine.Clock().unscaledTime + 1e-6 >= *options_.seconds) return true;
      return headless && QuitSignalled();
    };
    bool stop = shouldStop();
    while (!stop) {
      const float delta = pacer.MeasureFrame();
      if (s.window) {
        s.window->SetVSync(app.VSyncCount());
        s.window->BeginFrame();
      }
      engine.RunFrame(delta);
      ++frames;
      stop = shouldStop();
      if (stop && !options_.screenshot.empty()) {
        if (headless) s.render->Draw(engine);
        if (renderer == nullptr) {
          engine::Log::Error("No screenshot: nothing could be drawn to.");
          exitCode = 1;
        } else if (auto error = engine::SaveScreenshot(renderer, options_.screenshot)) {
          engine::Log::Error(fmt::format("The screenshot could not be saved to {}: {}", options_.screenshot, *error));
          exitCode = 1;
        } else {
          engine::Log::Info(fmt::format("Screenshot saved to {}.", options_.screenshot));
        }
      }
      if (s.window) {
        s.window->Present();
        if (!stop) pacer.WaitForNextFrame(app.TargetFrameRate());
      }
    }

    engine.FlushPersistentState();
    s.prefs->Flush();  // a store that cannot be written has said so; the run itself went well
    s.gameServices->Flush();
    engine::Log::Info(fmt::format("Dropshaft ended after {} frames.", frames));
    if (s.autopilot) {
      std::printf("%s\n", SummaryLine(s.autopilot->Stats(), engine.ActiveSceneIndex(), *s.gameServices).c_str());
      std::fflush(stdout);
    }
  }
  SDL_Quit();
  return exitCode;
}

}  // namespace dropshaft
