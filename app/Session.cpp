#include "app/Session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/DataFolderChoice.h"
#include "app/ExportTargets.h"
#include "app/PageInsets.h"
#include "app/StopSignal.h"
#include "app/autopilot/Autopilot.h"
#include "app/autopilot/Summary.h"
#include "engine/application/Application.h"
#include "engine/application/FramePacer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/DataFolderLock.h"
#include "engine/prefs/Persistence.h"
#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderSystem.h"
#include "game/identity/GameVersion.h"
#include "game/replay/RunSeeds.h"
#include "game/run/Game.h"
#include "game/run/RunKeeper.h"
#include "services/LocalGameServices.h"

namespace dropshaft {
namespace {

constexpr std::string_view AppName = "dropshaft";

}  // namespace

// What the session holds around the game, in the order it is built.
// Members are destroyed in reverse: the game leaves first (its engine's
// entities say goodbye while its stores and clients still exist), and the
// platform (the window, the painter the game drew with) only after it;
// what the platform laid over the game goes before it (Disconnect).
struct Session::Parts {
  DataFolderChoice data;  // its lock goes last, after every store's final write
  engine::Painter* painter = nullptr;  // the platform's
  std::unique_ptr<Autopilot> autopilot;  // the engine's scripted input calls it
  std::unique_ptr<Game> game;
  engine::FramePacer pacer;
};

Session::Session(RunOptions options, std::unique_ptr<Platform> platform)
    : options_(std::move(options)), platform_(platform ? std::move(platform) : std::make_unique<Platform>()) {}

Session::~Session() { Finish(); }

bool Session::Start() {
  if (started_) return running_;
  started_ = true;
  engine::Log::Init(options_.logLevel);
  if (!platform_->Start(options_)) {
    exitCode_ = 1;
    return false;
  }
  parts_ = std::make_unique<Parts>();
  if (!ReadReplay()) return false;
  if (!options_.headless && !OpenWindow()) {
    exitCode_ = NoDisplayExitCode;
    return false;
  }
  engine::Log::Info(fmt::format("Dropshaft {} starting {} at {}x{}.", GameVersion,
                                platform_->Describe(),
                                options_.windowWidth, options_.windowHeight));
  // A replay played back touches nothing of the player's: its stores live
  // in memory and start from the settings it was recorded with.
  if (!replay_) parts_->data = DataFolderChoice::Make(AppName, options_.dataDir);
  if (!CheckExportTargets()) return false;
  OpenPainter();
  MakeGame();
  ConnectPlatform();
  parts_->game->Boot();
  running_ = !ShouldStop();
  return true;
}

// --record and --screenshot name files to write; one that may not be
// written is said before the run is played, not after.
bool Session::CheckExportTargets() {
  const auto dataFolder = engine::DataFolder::Locate(AppName, options_.dataDir);
  for (const auto& [option, path] : {std::pair{"--record", options_.record}, {"--screenshot", options_.screenshot}}) {
    if (path.empty()) continue;
    if (const auto problem = ExportTargetProblem(path, dataFolder)) {
      std::fprintf(stderr, "dropshaft: %s: %s; nothing is written there\n", option, problem->c_str());
      exitCode_ = UsageExitCode;
      return false;
    }
  }
  return true;
}

// The window first: without a display nothing else is worth doing.
bool Session::OpenWindow() {
  if (const auto error = platform_->OpenWindow(options_.windowWidth, options_.windowHeight)) {
    std::fprintf(stderr, "dropshaft: cannot open a window: %s. To play without a display, run: dropshaft --headless\n",
                 error->c_str());
    return false;
  }
  return true;
}

// Drawing: the window, an off-screen canvas for a headless screenshot, or
// nothing at all.
void Session::OpenPainter() {
  parts_->painter =
      &platform_->OpenPainter(options_.windowWidth, options_.windowHeight, !options_.screenshot.empty());
}

// The game, with what the command line asked of it (or, for a replay, what
// the replay was recorded with), the data folder, and who plays: the
// autopilot, the person at the window, or (headless) nobody.
void Session::MakeGame() {
  Parts& p = *parts_;
  GameOptions game;
  if (replay_) {
    // The game takes the replay's input (a long one is held once); the
    // verdict needs only what the file claims.
    engine::InputTape input = std::exchange(replay_->frames, {});
    Replay played = *replay_;
    played.frames = std::move(input);
    game = GameOptions::ForReplay(std::move(played));
  } else {
    game.screenWidth = options_.windowWidth;
    game.screenHeight = options_.windowHeight;
#if !defined(__ANDROID__)
    // On a desktop the run is a development run, where the keys steer,
    // unless it is asked to behave as a phone.
    game.desktopKeys = !options_.phone;
#else
    game.desktopKeys = false;
#endif
    game.adsSupported = options_.ads != AdsMode::Unsupported;
    game.adsFail = options_.ads == AdsMode::Fail;
    game.seed = options_.seed;
    if (options_.daily) game.dailyDate = options_.date.empty() ? FormatDate(TodayUtc()) : options_.date;
    game.recordFile = options_.record;
  }
  // A replay played back talks to no server: it reports nothing.
  if (options_.services == ServicesMode::Online && !replay_) {
    game.online = platform_->ServerClient(options_);
  }
  game.dataFolder = p.data.folder;
  game.dataWritable = p.data.writable;
  game.signInFails = options_.services == ServicesMode::Offline;
  // Headless, nobody sees the frames: only the last one is drawn, for the screenshot.
  game.drawEveryFrame = !options_.headless;
  // Nor, without a screenshot, is any frame drawn at all.
  game.framesDrawn = !options_.headless || !options_.screenshot.empty();

  std::unique_ptr<engine::InputBackend> live;
  if (options_.autoplay) {
    p.autopilot = std::make_unique<Autopilot>(Autopilot::Options{
        .seed = static_cast<std::uint32_t>(options_.seed.value_or(1)), .runs = options_.runs});
    auto scripted = std::make_unique<engine::ScriptedInput>();
    scripted->SetDriver([pilot = p.autopilot.get()](engine::Engine& e, engine::ScriptedInput& input) {
      pilot->Drive(e, input);
    });
    live = std::move(scripted);
  } else {
    live = platform_->PersonInput();
    if (!live) live = std::make_unique<engine::ScriptedInput>();
  }
  p.game = std::make_unique<Game>(std::move(game), *p.painter, std::move(live));
}

// What the game may ask of the platform: links, the screen saver, and the
// sound card.
void Session::ConnectPlatform() {
  Parts& p = *parts_;
  engine::Engine& engine = p.game->Engine();
  // A data folder removed while the game runs is made again, with its
  // lock, before the stores next write; one that another copy of the game
  // took meanwhile is that copy's, and the stores write nothing more there.
  if (p.data.lock) {
    engine.Stores().SetBeforeWriting([lock = p.data.lock.get()] {
      lock->KeepHeld();
      return lock->Result() != engine::DataFolderLock::Outcome::HeldElsewhere;
    });
    // And again as each file is replaced, for a folder taken in between.
    engine::AtomicFile::SetFolderCheck(
        [lock = p.data.lock.get()](const std::filesystem::path& folder) { return lock->MayWrite(folder); });
  }
  platform_->Connect(*p.game, options_);
}

bool Session::ReadReplay() {
  const std::string& file = !options_.verify.empty() ? options_.verify : options_.replay;
  if (file.empty()) return true;
  std::string error;
  std::string version;
  replay_ = Replay::ReadFile(file, error, nullptr, &version);
  if (!version.empty() && version != GameVersion) {
    std::fprintf(stderr, "dropshaft: %s was recorded by dropshaft %s; this is dropshaft %s, which cannot replay it\n",
                 engine::OneLine(file).c_str(), engine::OneLine(version, 64).c_str(), GameVersion);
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
  // The window shows the screen the run was played on.
  options_.windowWidth = replay_->settings.screenWidth;
  options_.windowHeight = replay_->settings.screenHeight;
  return true;
}

bool Session::ShouldStop() {
  Game& game = *parts_->game;
  const engine::Engine& engine = game.Engine();
  if (engine.App().QuitRequested()) return true;
  if (options_.frames && frames_ >= *options_.frames) return true;
  if (options_.seconds && engine.Clock().unscaledTime + 1e-6 >= *options_.seconds) return true;
  if (game.ReplayDone()) return true;
  return options_.headless && StopSignalled();
}

bool Session::Step() {
  if (!running_) return false;
  Parts& p = *parts_;
  // Every frame of a game lasts the fixed frame time, so the measured one
  // only matters where a window is paced; headless, the clock is not read.
  const float delta = options_.headless ? 0.0f : p.pacer.MeasureFrame();
  platform_->BeginFrame(*p.game, drawing_);
  p.game->Step(delta);
  ++frames_;
  running_ = !ShouldStop();
  // The last frame is the one the screenshot shows; a window's picture is
  // gone once it has been presented.
  if (!running_ && !options_.screenshot.empty()) SaveScreenshot();
  platform_->EndFrame(*p.game, drawing_);
  return running_;
}

void Session::ReplaceFont(const std::string& path) {
  if (platform_) platform_->ReplaceFont(path);
}

void Session::SetDrawing(bool drawing) {
  if (drawing == drawing_) return;
  drawing_ = drawing;
  if (parts_ && parts_->game && !options_.headless) parts_->game->Render().SetDrawEveryFrame(drawing);
}

void Session::SetPageSafeArea(const engine::Insets& page, float pageWidth, float pageHeight) {
  if (options_.headless || !parts_ || !parts_->game) return;
  engine::Engine& engine = parts_->game->Engine();
  engine.SetSafeArea(PageInsetsOnScreen(page, pageWidth, pageHeight, engine.ScreenWidth(), engine.ScreenHeight()));
}

std::optional<std::pair<float, std::string>> Session::TakeSmallestText() {
  return platform_ ? platform_->TakeSmallestText() : std::nullopt;
}

void Session::WaitForNextFrame() {
  if (running_ && !options_.headless) parts_->pacer.WaitForNextFrame(parts_->game->Engine().App().TargetFrameRate());
}

void Session::SaveScreenshot() {
  Parts& p = *parts_;
  if (options_.headless) p.game->Render().Draw(p.game->Engine());
  if (auto error = platform_->SaveScreenshot(options_.screenshot)) {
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
  Game& game = *parts_->game;
  if (const auto& recorded = game.Keeper().RecordedRun()) std::printf("%s\n", recorded->Line().c_str());
  // The log has said why; a replay asked for and not written is a failure.
  if (game.Keeper().RecordFailed() && exitCode_ == 0) exitCode_ = 1;
  if (!replay_) return;
  const RunReport replayed = game.ReplayReport().value_or(RunReport{});
  std::printf("%s\n", replayed.Line().c_str());
  if (options_.verify.empty()) return;
  const bool holds = replayed == replay_->result;
  std::printf("verify claimed_score=%d replayed_score=%d %s\n", replay_->score, replayed.score,
              holds ? "verified" : replayed.score == replay_->score ? "mismatch (the run differs)" : "mismatch");
  if (exitCode_ == 0) exitCode_ = holds ? VerifiedExitCode : NotVerifiedExitCode;
}

ServicesStanding Session::ServicesSummary() const {
  Game& game = *parts_->game;
  ServicesStanding standing;
  auto unlocked = [](const auto& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.unlocked; }));
  };
  if (const services::LocalGameServices* local = game.LocalServices()) {
    standing.signedIn = local->IsAuthenticated();
    standing.achievements = unlocked(local->AchievementRows());
  } else if (const auto online = platform_->OnlineStanding(game)) {
    standing = *online;
  }
  return standing;
}

int Session::Finish() {
  if (finished_) return exitCode_;
  finished_ = true;
  running_ = false;
  if (parts_ && parts_->game) {
    Parts& p = *parts_;
    p.game->Finish();
    engine::Log::Info(fmt::format("Dropshaft ended after {} frames.", frames_));
    if (p.autopilot) {
      std::printf("%s\n", SummaryLine(p.autopilot->Stats(), p.game->Engine().ActiveSceneIndex(), ServicesSummary()).c_str());
    }
    ReportRuns();
    std::fflush(stdout);
  }
  platform_->Disconnect();
  parts_.reset();
  engine::AtomicFile::SetFolderCheck({});  // the lock it asked went with the parts, after their last write
  platform_->Stop();
  return exitCode_;
}

}  // namespace dropshaft
