/*
 * Runs the game on SDL: in a window, in a browser page or, headless with a screenshot, on a
 * software canvas. Session calls Start, OpenWindow, OpenPainter and Connect in that order, puts
 * BeginFrame and EndFrame around each game step, and ends with Disconnect and Stop. The window or
 * canvas supplies renderer_, which the painter and the screenshots share; where there is none, the
 * base Platform does the work. Answers typed in the browser wait in answers_ until the next frame
 * begins.
 */
#include "app/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "app/PngPicture.h"
#include "app/ServerClient.h"
#include "app/TextEntryOverlay.h"
#include "engine/application/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/NullPainter.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/MixerAudioDevice.h"
#include "engine/sdl/Screenshot.h"
#include "engine/sdl/SdlInputBackend.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SoftwareCanvas.h"
#include "engine/sdl/Window.h"
#include "game/widgets/ClientOverlayStyle.h"
#include "services/online/OnlineGameServices.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's phone features, each a no-op where the browser has none.
// A desktop browser has the call too but nothing to buzz: a touch screen's
// (a coarse pointer's) device is taken to have a vibrator.
EM_JS(int, PageCanVibrate, (), {
  const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  return typeof navigator.vibrate === 'function' && touch ? 1 : 0;
});
EM_JS(void, PageVibrate, (int ms), { if (navigator.vibrate) try { navigator.vibrate(ms); } catch (e) {} });
EM_JS(void, PageKeepScreenOn, (int on), { if (Module.keepScreenOn) Module.keepScreenOn(!!on); });
EM_JS(int, PageCanShare, (), { return typeof navigator.share === 'function' ? 1 : 0; });
// Returns 1 once the share sheet has been asked for, not once something was shared: the browser
// settles that later, and a cancelled share is a rejected promise, swallowed here. An empty url is
// left out of the data.
EM_JS(int, PageShare, (const char* text, const char* url), {
  if (typeof navigator.share !== 'function') return 0;
  const data = {title: 'Dropshaft', text: UTF8ToString(text)};
  const link = UTF8ToString(url);
  if (link) data.url = link;
  navigator.share(data).catch(() => {});
  return 1;
});
#endif

namespace dropshaft {
namespace {

#ifdef __EMSCRIPTEN__
// The browser's prompt: what was typed, or nothing when cancelled (at most
// 255 bytes of it).
EM_JS(int, PromptInBrowser, (const char* title, const char* current, char* out, int size), {
  const typed = window.prompt(UTF8ToString(title), UTF8ToString(current));
  if (typed === null) return 0;
  stringToUTF8(typed, out, size);
  return 1;
});

// An empty answer comes back as an empty string, a cancelled prompt as nullopt. The 256 bytes
// include the closing zero.
std::optional<std::string> AskInBrowser(const std::string& title, const std::string& current) {
  char buffer[256] = {};
  if (PromptInBrowser(title.c_str(), current.c_str(), buffer, sizeof buffer) == 0) return std::nullopt;
  return std::string(buffer);
}
#endif

}  // namespace

SdlPlatform::SdlPlatform() = default;

// Session normally has stopped the platform by now; a second Stop finds empty pointers and
// sdlStarted_ false, and does nothing more.
SdlPlatform::~SdlPlatform() { Stop(); }

bool SdlPlatform::Start(const RunOptions& options) {
  // A headless run draws (for a screenshot) on a software surface, which
  // needs no SDL subsystem, and catches Ctrl+C itself.
  if (options.headless) return Platform::Start(options);
  // Has to come before SDL_Init: it tells SDL that the program uses its own main.
  SDL_SetMainReady();
  // Events only; the window and the sound start their own subsystems.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "dropshaft: SDL could not start: %s\n", SDL_GetError());
    return false;
  }
  // Set only after SDL_Init succeeded, so that Stop calls SDL_Quit only then; a headless run never
  // gets here.
  sdlStarted_ = true;
  return true;
}

std::optional<std::string> SdlPlatform::OpenWindow(int width, int height) {
  engine::WindowSettings settings;
  settings.logicalWidth = width;
  settings.logicalHeight = height;
  auto opened = engine::Window::Open(settings);
  if (!opened.window) return opened.error;
  window_ = std::move(opened.window);
  return std::nullopt;
}

std::string SdlPlatform::Describe() const {
  return window_ ? "in a window (renderer " + window_->RendererName() + ")" : Platform::Describe();
}

// A window wins over offScreen, so a windowed run with --screenshot makes no canvas. A headless
// run without a screenshot, or a canvas that cannot be made, leaves renderer_ null and gets the
// base platform's painter.
engine::Painter& SdlPlatform::OpenPainter(int width, int height, bool offScreen) {
  if (window_) {
    renderer_ = window_->Renderer();
  } else if (offScreen) {
    canvas_ = engine::SoftwareCanvas::Create(width, height);
    if (canvas_) renderer_ = canvas_->Renderer();
  }
  if (renderer_ == nullptr) return Platform::OpenPainter(width, height, offScreen);
  fonts_ = engine::FontCache::Open();
  painter_ = std::make_unique<engine::SdlPainter>(renderer_, fonts_.get());
  return *painter_;
}

std::unique_ptr<engine::InputBackend> SdlPlatform::PersonInput() {
  // Given null, Session plays with a scripted input that has no driver, so nobody steers.
  if (!window_) return nullptr;
  return std::make_unique<engine::SdlInputBackend>();
}

std::optional<OnlinePlay> SdlPlatform::ServerClient(const RunOptions& options) {
  return ServerPlay({.serverUrl = options.server, .playerName = options.playerName, .decodePicture = &DecodePngPicture});
}

// What the game may ask of the platform: links, the screen saver, and the
// sound card.
void SdlPlatform::Connect(Game& game, const RunOptions& options) {
  engine::Engine& engine = game.Engine();
  if (window_) {
    engine::Application& app = engine.App();
    // SDL_OpenURL returns 0 on success, which becomes true here.
    app.SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
#ifdef __EMSCRIPTEN__
    // A page keeps the screen on with a wake lock, buzzes through the
    // phone's vibration and shares through the browser's share sheet.
    app.SetNeverSleepHandler([](bool never) { PageKeepScreenOn(never ? 1 : 0); });
    if (PageCanVibrate() != 0) app.SetVibrator([](int ms) { PageVibrate(ms); });
    if (PageCanShare() != 0)
      app.SetSharer([](const std::string& text, const std::string& url) { return PageShare(text.c_str(), url.c_str()) != 0; });
    // The page asks with the browser's own input.
    app.SetTextAsker([this](const std::string& title, const std::string& current, engine::Application::TextAnswer done) {
      auto answer = AskInBrowser(title, current);
      // The prompt has already been answered, but the callback is only queued: BeginFrame calls
      // it, outside the game code that asked.
      answers_.push_back([done = std::move(done), answer = std::move(answer)] { done(answer); });
    });
#else
    app.SetNeverSleepHandler([](bool never) {
      if (never) SDL_DisableScreenSaver();
      else SDL_EnableScreenSaver();
    });
    // A desktop buzzes the game controllers that can rumble, while one is
    // plugged in.
    const auto eachRumblingPad = [](const std::function<void(SDL_GameController*)>& use) {
      // The pads are counted afresh on each call, so one plugged in or pulled out during play is
      // noticed without any event.
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {  // counted: the input backend's stays open
          if (SDL_GameControllerHasRumble(pad) == SDL_TRUE) use(pad);
          SDL_GameControllerClose(pad);
        }
      }
    };
    app.SetVibrator(
        [eachRumblingPad](int ms) {
          eachRumblingPad([ms](SDL_GameController* pad) {
            // SDL takes the strengths from 0 to 0xFFFF, the low-frequency motor first: 0x6000 is
            // about 37% and 0xA000 about 62%.
            SDL_GameControllerRumble(pad, 0x6000, 0xA000, static_cast<Uint32>(ms));
          });
        },
        [eachRumblingPad] {
          bool any = false;
          // Asked at the time of use, not once at the start, as the set of pads can change.
          eachRumblingPad([&any](SDL_GameController*) { any = true; });
          return any;
        });
    // textEntry_ stays the owner; the render system and the text asker are only handed its raw
    // pointer. Disconnect destroys it while the game still exists.
    textEntry_ = std::make_unique<TextEntryOverlay>(engine, dropshaft::ClientOverlayStyle());
    game.Render().AddScreenLayer(textEntry_.get());
    app.SetTextAsker([entry = textEntry_.get()](const std::string& title, const std::string& current,
                                                engine::Application::TextAnswer done) {
      entry->Open(title, current, std::move(done));
    });
#endif
  }
  if (options.headless) {
    Platform::Connect(game, options);
  } else {
    // Only a run that is not headless opens the mixer's device.
    engine.Audio().OpenDevice(engine::MixerAudioDevice::Opener());
  }
}

void SdlPlatform::BeginFrame(Game& game, bool drawing) {
  // The list is moved out before any callback runs: an answer that asks another question adds to
  // answers_, which would otherwise change under the loop, and the new answer waits for the next
  // frame. This happens even when the frame is not drawn.
  auto answers = std::move(answers_);
  answers_.clear();
  for (auto& answer : answers) answer();
  if (window_ && drawing) {
    // Read again for each drawn frame, so a change of the game's VSync count takes effect while it
    // runs.
    window_->SetVSync(game.Engine().App().VSyncCount());
    window_->BeginFrame();
  }
}

void SdlPlatform::EndFrame(Game& game, bool drawing) {
  if (window_ && drawing) {
    // The bars take the top and bottom colours of the game's latest backdrop, handed over before
    // the frame is presented.
    const auto backdrop = game.Render().LastBackdrop();
    window_->SetBarColours(backdrop.top, backdrop.bottom);
    window_->Present();
  }
}

void SdlPlatform::ReplaceFont(const std::string& path) {
  if (fonts_) fonts_->Replace(path);
}

std::optional<std::pair<float, std::string>> SdlPlatform::TakeSmallestText() {
  // The cast gives null both when no painter was made here and when it is not an SdlPainter;
  // either way there is no text to report.
  auto* painter = dynamic_cast<engine::SdlPainter*>(painter_.get());
  if (painter == nullptr) return std::nullopt;
  auto drawn = painter->TakeSmallestText();
  if (!drawn) return std::nullopt;
  return std::pair{drawn->size, std::move(drawn->text)};
}

std::optional<std::string> SdlPlatform::SaveScreenshot(const std::string& path) {
  if (renderer_ == nullptr) return Platform::SaveScreenshot(path);
  return engine::SaveScreenshot(renderer_, path);
}

std::optional<ServicesStanding> SdlPlatform::OnlineStanding(Game& game) {
  const services::online::OnlineGameServices* online = ServerServices(game);
  // Without our server's client, Session keeps its default standing.
  if (online == nullptr) return std::nullopt;
  auto unlocked = [](const auto& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.unlocked; }));
  };
  return ServicesStanding{.signedIn = online->IsAuthenticated(),
                          .achievements = unlocked(online->AchievementRows()),
                          .online = online->Link(),
                          .sent = online->RunsSent()};
}

void SdlPlatform::Disconnect() {
  // Answers not yet delivered are dropped without being called, since the game they would reach is
  // about to go.
  answers_.clear();
  textEntry_.reset();
}

// Takes things down from user to used: the painter draws with the fonts and the renderer, and the
// renderer belongs to the window or the canvas, so its pointer is cleared before they go. SDL
// itself quits last.
void SdlPlatform::Stop() {
  Disconnect();
  painter_.reset();
  fonts_.reset();
  renderer_ = nullptr;
  canvas_.reset();
  window_.reset();
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

}  // namespace dropshaft
