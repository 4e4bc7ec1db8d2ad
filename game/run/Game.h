#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Image.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/clients/Clients.h"
#include "game/profile/InputMode.h"
#include "game/profile/TiltSensivity.h"
#include "game/replay/InputTrack.h"
#include "game/replay/Replay.h"
#include "game/replay/RunDirector.h"
#include "services/ServiceCatalog.h"

namespace engine {
class AnimationSystem;
class Engine;
class InputBackend;
class Painter;
class PrefsStore;
class RenderSystem;
class ScreenLayer;
class TapeInput;
class UiSystem;
}  // namespace engine

namespace services {
class GameServices;
class GameServicesOverlay;
class LocalGameServices;
class LocalRewardedAds;
class RewardedVideoOverlay;
struct OverlayStyle;
}  // namespace services

namespace dropshaft {

class ClientsPump;
class ReplayPlayer;
class RunHost;
class RunKeeper;

// Our server's client, as the game drives it. The platform makes it: the
// game links no network code, so a program that only verifies runs loads
// none.
class OnlineClient {
 public:
  virtual ~OnlineClient() = default;
  // Its game service, the one the game's clients answer with.
  virtual services::GameServices& Services() = 0;
  // Its records (the outbox, the player of this device), written as the
  // engine's persistence writes every store.
  virtual bool FlushIfDirty() = 0;
  virtual bool Flush() = 0;
  virtual void KeepRecordsInMemory() = 0;
  // A run of the player's that ended, as a replay document.
  virtual void SubmitRun(const std::string& replay) = 0;
  // Waits up to `seconds` for what is still on its way to the server.
  virtual void Drain(double seconds) = 0;
  // Its screens, over the game's UI in the given colours; made once the
  // engine exists, and gone before it.
  virtual std::unique_ptr<engine::ScreenLayer> OpenScreens(engine::Engine& engine,
                                                           const services::OverlayStyle& style) = 0;
};

// What the game tells the client it asks for.
struct OnlineClientHooks {
  services::ServiceCatalog catalog;  // the game's achievements and boards
  std::filesystem::path dataFolder;  // empty: all in memory
  // The replay behind a best score, when the kept best run made it.
  std::function<std::optional<std::string>(std::int64_t score)> runBehindScore;
  // A board's run, to be watched here.
  std::function<void(std::string replay)> watchRun;
  // Today's date, as the daily boards name it.
  std::function<std::string()> today;
};

// Playing against our server (--services online): the platform's maker of
// the client.
struct OnlinePlay {
  std::function<std::unique_ptr<OnlineClient>(OnlineClientHooks hooks)> makeClient;
};

// What a game is made with, besides what the platform hands it.
struct GameOptions {
  // Where the player's stores and run files are kept; empty: all in memory.
  std::filesystem::path dataFolder;
  bool dataWritable = false;
  // The screen in pixels, which the camera's view is cut from.
  int screenWidth = 540;
  int screenHeight = 960;
  // A desktop run, where the keys steer (Application::IsEditor).
  bool desktopKeys = true;
  // The local clients: sign-in fails (--services offline); rewarded videos
  // are supported on this device, and fail when they play.
  bool signInFails = false;
  bool adsSupported = true;
  bool adsFail = false;
  // Our server's game service instead of the local one; every run of the
  // player's that scored is sent to it.
  std::optional<OnlinePlay> online;
  // The stored settings that shape play, set so before the game starts.
  std::optional<InputMode> inputMode;
  std::optional<TiltSensivity> tiltSensitivity;
  // The process's seed (--seed): both generators start from it, and so do
  // the runs (RunSeeds::ForRun); none: fresh seeds.
  std::optional<std::uint64_t> seed;
  // Every run plays this date's daily shaft (--daily, --date).
  std::optional<std::string> dailyDate;
  // --record: every run that ends is written here too.
  std::filesystem::path recordFile;
  // The longest run kept as a replay (RunHostOptions::maxRecordedFrames).
  std::size_t maxRecordedFrames = InputTrack::MaxFrames;
  // The one run this game plays back, from the menu's first frame.
  std::optional<Replay> replay;
  // Nobody watches a headless game: only a screenshot's frame is drawn.
  bool drawEveryFrame = false;
  // Off when no frame is ever drawn (a verification, a headless run that
  // keeps no screenshot): what only shapes the picture is not kept up to
  // date (engine::EngineConfig::framesDrawn). Play is the same either way.
  bool framesDrawn = true;

  // A game that plays `replay` back exactly as it was recorded: the
  // settings, the screen and the clients it was recorded with, and nothing
  // of the player's (every store in memory). The replay moves in: pass a
  // copy to keep one.
  static GameOptions ForReplay(Replay replay);
};

// The game assembled around one engine, with everything a run needs but
// the platform: the preference store, the two local clients, the engine
// with its frame systems (animation, the UI, rendering, the clients' pump and
// screens), the run host and keeper, and the scene list. The platform hands
// it a painter (a window's, an off-screen canvas, or none) and the live
// input (a person, the autopilot, or nobody, under the tape that records
// and plays back runs), then connects what it owns (links, the screen
// saver, the sound card) and boots it.
//
// Making a game first resets the process's own values (ResetProcessState),
// so games made one after the other in a process play alike. One at a time;
// main thread only; the painter must outlive it.
class Game {
 public:
  Game(GameOptions options, engine::Painter& painter, std::unique_ptr<engine::InputBackend> live);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Boots the menu; a game with a replay loads its run at the end of the first frame.
  void Boot();
  // One frame of `realDelta` seconds of the platform's clock (every frame
  // lasts 1/60 s of game time whatever it is).
  void Step(float realDelta = 0.0f);
  // The game ends: a run being played ends as cut, and everything that must
  // persist is written. Later calls do nothing.
  void Finish();

  // The replay has been played out (a game with a replay).
  bool ReplayDone() const;
  // What the replay did, once it has been played (or cut short).
  std::optional<RunReport> ReplayReport() const;

  const GameOptions& Options() const { return options_; }
  engine::Engine& Engine() { return *engine_; }
  engine::TapeInput& Tape() { return *tape_; }
  engine::RenderSystem& Render() { return *render_; }
  RunHost& Runs() { return *runs_; }
  RunKeeper& Keeper() { return *keeper_; }
  // The game service in use: the local one, or our server's (the other is none).
  services::LocalGameServices* LocalServices() { return gameServices_.get(); }
  OnlineClient* OnlineServices() { return onlineServices_.get(); }

 private:
  void OpenOnlineServices();

  // Members are destroyed in reverse: the frame hooks leave the engine
  // first, the engine's entities say goodbye while the stores and clients
  // they use still exist, and the run host goes after the scenes that call it.
  GameOptions options_;
  std::unique_ptr<engine::PrefsStore> prefs_;
  std::optional<engine::ScopedPlayerPrefs> prefsInUse_;
  // One of the two game services: the local one, or our server's.
  std::unique_ptr<services::LocalGameServices> gameServices_;
  std::unique_ptr<OnlineClient> onlineServices_;
  std::unique_ptr<services::LocalRewardedAds> rewardedAds_;
  std::optional<ScopedClients> clientsInUse_;
  std::unique_ptr<RunKeeper> keeper_;
  std::unique_ptr<ReplayPlayer> player_;
  std::unique_ptr<RunHost> runs_;
  std::optional<ScopedRunDirector> runsInUse_;
  std::unique_ptr<engine::Engine> engine_;
  engine::TapeInput* tape_ = nullptr;  // the engine's input backend
  std::unique_ptr<engine::AnimationSystem> animation_;
  std::unique_ptr<engine::UiSystem> ui_;
  std::unique_ptr<engine::RenderSystem> render_;
  std::unique_ptr<ClientsPump> clientsPump_;
  std::unique_ptr<services::GameServicesOverlay> servicesOverlay_;
  std::unique_ptr<engine::ScreenLayer> onlineScreens_;
  std::unique_ptr<services::RewardedVideoOverlay> videoOverlay_;
  bool finished_ = false;
};

}  // namespace dropshaft
