#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/CallbackQueue.h"
#include "services/GameServices.h"
#include "services/ServiceCatalog.h"
#include "services/online/HttpClient.h"
#include "services/online/Outbox.h"
#include "services/online/PlayerNames.h"
#include "services/online/PlayerRecord.h"

namespace services::online {

// How the online client is set up. `serverUrl`, `http` and `randomBytes`
// are needed; the rest have sound defaults.
struct OnlineGameServicesOptions {
  // The server's root, "http://127.0.0.1:8080" (a trailing slash is fine).
  std::string serverUrl;
  // The game's achievements and leaderboards, as the local service has them.
  ServiceCatalog catalog;
  // Where the player file and the outbox are kept. Empty: in memory only.
  std::filesystem::path dataFolder;
  // The player's name (--name). Empty: the stored one, else a friendly
  // generated one.
  std::string playerName;
  // The cryptographic random source, for the device's credentials.
  RandomBytes randomBytes;
  // The network.
  std::unique_ptr<HttpClient> http;
  // The replay document of the run that made `score` (the best run), when
  // the game still has it; reporting that score sends this run.
  std::function<std::optional<std::string>(std::int64_t score)> runBehindScore;
  // Turns a PNG from the server into pixels; none (or a failure): the
  // avatar is drawn here from the player's name.
  std::function<std::optional<engine::Image>(const std::string& png)> decodePicture;
  // Plays a downloaded replay document (WATCH on a board's row).
  std::function<void(std::string replay)> watchRun;
  // Today's UTC date, "2025-01-31" (TODAY'S SHAFT). Empty: the machine's.
  std::function<std::string()> today;
  // Seconds (of the frames' unscaled time) a sign-in waits for the server
  // before the player plays on offline; the sign-in goes on behind.
  double signInPatience = 5.0;
  // Each request's own limit, in real seconds (the network's clock).
  double requestTimeout = 10.0;
  // The wait before trying the server again, doubled at each failure.
  double retryFirst = 2.0;
  double retryMost = 60.0;
};

// The game service of our own server (see the server's API): sign-in as
// this device's player, runs sent as replays for the server to verify and
// put on its boards, achievements, and the screens' data.
//
// It keeps GameServices' threading contract whatever the network does:
// every request goes through the HttpClient, which never blocks, and every
// answer reaches the game from a later Update.
//
// Sign-in: the device's id and secret (PlayerRecord) make or find the
// account. When the server cannot be reached or does not answer within
// `signInPatience`, the player is signed in all the same, as this device's
// player, offline: runs and achievements wait in the outbox (on disk) and
// go out once the server answers, which the client keeps trying with a
// growing wait. A token the server stops taking is renewed with the
// device's credentials; credentials it refuses leave the player signed in
// offline, Link() Refused, and nothing of the outbox is dropped.
//
// Scores are runs: ReportScore sends the run behind the score (through
// `runBehindScore`) and SubmitRun any run the game ends; the server's
// boards hold only runs it replayed itself. A score with no run behind it
// is accepted (as the game's flow expects) and goes to no board.
//
// Log lines name no player, identifier, token or secret.
class OnlineGameServices final : public GameServices {
 public:
  enum class Screen { None, Leaderboard, Achievements };
  enum class Tab { AllTime, Today, AroundMe };
  enum class Loading { Idle, Loading, Ready, Failed };

  struct BoardRow {
    int rank = 0;
    std::string accountId;
    std::string name;
    std::int64_t score = 0;
    std::string runId;
    bool own = false;
  };
  struct AchievementRow {
    std::string id;
    std::string name;
    std::string description;  // how to earn it; empty when unknown
    int steps = 0;            // steps to unlock an incremental one; 0 for a plain one
    int progress = 0;
    bool unlocked = false;
  };

  explicit OnlineGameServices(OnlineGameServicesOptions options);
  ~OnlineGameServices() override;
  OnlineGameServices(const OnlineGameServices&) = delete;
  OnlineGameServices& operator=(const OnlineGameServices&) = delete;

  // ---- GameServices ----
  GameServicesConfig ConfigureDefault() override { return {}; }
  void Initialize(const GameServicesConfig& config) override;
  void SetDebugLogging(bool enabled) override { debug_ = enabled; }
  void Activate() override;
  bool IsAuthenticated() const override { return signedIn_; }
  std::string UserName() const override;
  const engine::Image* AvatarImage() const override;
  void Authenticate(Completion done) override;
  void SignOut() override;
  void ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) override;
  void UnlockAchievement(const std::string& achievementId, Completion done = {}) override;
  void IncrementAchievement(const std::string& achievementId, int steps, Completion done = {}) override;
  // Told of an achievement this player unlocks here for the first time, on
  // a later Update, whether the server has heard of it yet or not; one the
  // server says was unlocked elsewhere is no news and is not told.
  void SetUnlockListener(UnlockListener listener) override { unlockListener_ = std::move(listener); }
  void ShowLeaderboard(const std::string& leaderboardId) override;
  void ShowAchievements() override;
  void Update(float unscaledDelta) override;
  ServiceLink Link() const override { return link_; }
  std::string BoardsPageUrl() const override { return Url("/boards"); }
  std::optional<int> BoardRank(const std::string& board) const override;
  bool SetUserName(const std::string& name) override;

  // ---- runs ----
  // Queues a run the game ended (its replay document) for the server's
  // boards; a daily run goes to its date's board. A run queued or sent
  // before is not sent again. Works signed in or not: the run waits.
  void SubmitRun(const std::string& replay);
  // Runs the server accepted in this process.
  int RunsSent() const { return runsSent_; }
  std::size_t RunsWaiting() const { return outbox_.RunsWaiting(); }
  std::size_t AchievementRequestsWaiting() const { return outbox_.AchievementRequestsWaiting(); }
  // Keeps working the network for up to `seconds` of real time, or until
  // nothing is owed and nothing is in flight, so that a game that quits
  // right after a run still sends it. Blocks: call it only when the game is
  // over. In the browser, whose page cannot wait, it only starts sending
  // what is owed.
  void Drain(double seconds);

  // ---- the screens' model ----
  Screen OpenScreen() const { return screen_; }
  Tab OpenTab() const { return tab_; }
  void SelectTab(Tab tab);
  Loading BoardLoading() const { return boardLoading_; }
  const std::vector<BoardRow>& BoardRows() const { return boardRows_; }
  // A row's avatar, once downloaded; nullptr until then.
  std::shared_ptr<const engine::Image> RowAvatar(const BoardRow& row) const;
  // Every achievement of the catalog with this player's progress, the
  // unlocked ones first (each group in the catalog's order).
  std::vector<AchievementRow> AchievementRows() const;
  Loading AchievementsLoading() const { return achievementsLoading_; }
  // WATCH on row `index` of the board on screen: downloads that run and,
  // once it is here, closes the screen and hands it to `watchRun`.
  void Watch(std::size_t index);
  Loading WatchLoading() const { return watchLoading_; }
  void CloseScreen();

  // ---- the files, for the engine's persistence ----
  bool Flush();
  bool FlushIfDirty();
  bool Dirty() const;
  void KeepRecordsInMemory();

 private:
  using Json = nlohmann::json;
  using Answer = std::function<void(const HttpResponse&)>;

  void Call(std::string method, std::string path, std::optional<std::string> body, bool withToken, Answer then);
  std::string Url(std::string_view path) const;
  void Debug(std::string_view line) const;
  void AnswerLater(Completion done, bool success);
  void AnswerSignInWaiters(bool success);
  void TellUnlocked(const AchievementDefinition& def);

  void StartSession();
  void SessionAnswered(const HttpResponse& response);
  void LostServer(std::string_view why);
  void TokenRefused();
  void FetchAvatar(const std::string& url);
  void SyncName();
  void SyncAchievements();
  void MergeAchievements(const Json& document);
  void PumpOutbox();
  void SendNextRun();
  void SendNextAchievementRequest();
  // What an answer to an outbox request means for the item.
  enum class Verdict { Accepted, Retry, Drop, Reauthenticate, Unreachable };
  static Verdict Judge(const HttpResponse& response);
  static std::string ErrorCode(const HttpResponse& response);
  void FollowRuns();
  void OutboxSetBack();
  std::string SameOriginPath(const std::string& url) const;
  void FetchRank(const std::string& board);
  void FetchBoard();
  void FetchRowAvatars();
  std::string TodayBoard() const;

  OnlineGameServicesOptions options_;
  std::unique_ptr<HttpClient> http_;
  PlayerRecord player_;
  Outbox outbox_;

  bool initialized_ = false;
  bool activated_ = false;
  bool debug_ = false;
  double now_ = 0.0;  // the frames' unscaled time, summed

  bool signedIn_ = false;
  ServiceLink link_ = ServiceLink::SignedOut;
  std::string token_;
  std::string serverName_;  // the name the server has for the account
  std::vector<Completion> signInWaiters_;
  double signInGivesUpAt_ = 0.0;
  bool sessionInFlight_ = false;
  std::uint64_t epoch_ = 0;  // bumped by SignOut: answers of an older epoch are ignored
  double retryAt_ = -1.0;    // when to try the server again; < 0: not planned
  double retryWait_ = 0.0;
  std::optional<engine::Image> avatar_;
  bool avatarFromServer_ = false;
  bool nameInFlight_ = false;

  bool runInFlight_ = false;
  bool requestInFlight_ = false;
  double outboxRetryAt_ = 0.0;
  double outboxRetryWait_ = 0.0;
  // Runs the server took, followed until it has replayed them, for the rank.
  struct Follow {
    std::string runId;
    std::string board;
    int tries = 0;
    double at = 0.0;
  };
  static constexpr int MaxFollowTries = 60;
  std::vector<Follow> follows_;
  int runsSent_ = 0;
  std::map<std::string, int> ranks_;

  CallbackQueue answers_;  // completions for coming Updates
  UnlockListener unlockListener_;

  Screen screen_ = Screen::None;
  Tab tab_ = Tab::AllTime;
  Loading boardLoading_ = Loading::Idle;
  std::uint64_t boardRequest_ = 0;  // the board answer still wanted
  std::vector<BoardRow> boardRows_;
  std::map<std::string, std::string> avatarUrls_;            // by account
  static constexpr std::size_t MaxRowAvatars = 64;
  std::map<std::string, std::shared_ptr<const engine::Image>> rowAvatars_;  // by account; null while loading or failed
  Loading achievementsLoading_ = Loading::Idle;
  std::map<std::string, Json> serverAchievements_;  // the server's entries, by id
  Loading watchLoading_ = Loading::Idle;
};

}  // namespace services::online
