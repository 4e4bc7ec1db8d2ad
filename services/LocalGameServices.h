#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/prefs/JsonFileStore.h"
#include "services/CallbackQueue.h"
#include "services/GameServices.h"
#include "services/ServiceCatalog.h"

namespace services {

// How the local game service is set up. The defaults suit a normal run;
// tests shorten the waits and point the data folder at a temporary one.
struct LocalGameServicesOptions {
  // The game's achievements and leaderboards.
  ServiceCatalog catalog;
  // Where "services.json" is kept. Empty: the records live in memory only.
  std::filesystem::path dataFolder;
  // The local player's name. Empty: the system account's user name.
  std::string playerName;
  // Frames until a sign-in is answered.
  int signInFrames = 20;
  // Frames after a successful sign-in until the avatar is available.
  int avatarFrames = 10;
  // Frames until any other request is answered.
  int answerFrames = 1;
  // Makes every sign-in fail, as a service that cannot be reached would.
  bool signInFails = false;
  // Today's date as the leaderboard records it ("2025-01-31"). Empty: the
  // machine's local date.
  std::function<std::string()> today;
};

// The embedded game service: a local player profile on this machine, with
// achievements and leaderboards kept in "services.json" in the data folder,
// and in-game screens that the presentation layer draws from the model
// below. It behaves as an online client would: answers come on later frames,
// a signed-out player can neither report nor unlock, and unknown identifiers
// are refused.
//
// The records file follows the rules of engine::JsonFileStore. The service
// never writes it on its own: its owner has it written at the end of every
// frame in which the records changed and before the game is left (the
// engine's persistence, through Flush and FlushIfDirty). Answers come on a
// later frame, so an answer of success comes after the change is on disk. A file that is not a
// valid records file as a whole is moved aside
// ("services.json.corrupt-<timestamp>") and the service starts empty, with
// one warning line: its parts refer to one another, and a half-trusted
// record is worse than a clean start whose old file is kept beside it.
//
// Show requests while no player is signed in open nothing (the game starts
// its own sign-in first), and an info line says so.
class LocalGameServices final : public GameServices {
 public:
  static constexpr std::string_view FileName = "services.json";

  enum class Screen { None, Leaderboard, Achievements };

  struct LeaderboardRow {
    int rank = 0;           // 1 for the best; equal scores share a rank
    std::string player;
    std::int64_t score = 0;
    std::string date;       // when the best was set, "YYYY-MM-DD"
    bool localPlayer = false;
  };

  struct AchievementRow {
    std::string id;
    std::string name;
    bool unlocked = false;
    bool incremental = false;
    int currentSteps = 0;   // incremental only: steps so far, at most totalSteps
    int totalSteps = 0;     // incremental only
  };

  explicit LocalGameServices(LocalGameServicesOptions options);
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  GameServicesConfig ConfigureDefault() override;
  void Initialize(const GameServicesConfig& config) override;
  void SetDebugLogging(bool enabled) override;
  void Activate() override;

  bool IsAuthenticated() const override { return signedIn_; }
  std::string UserName() const override;
  const engine::Image* AvatarImage() const override;

  void Authenticate(Completion done) override;
  void SignOut() override;

  void ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) override;
  void UnlockAchievement(const std::string& achievementId, Completion done = {}) override;
  void IncrementAchievement(const std::string& achievementId, int steps, Completion done = {}) override;

  void ShowLeaderboard(const std::string& leaderboardId) override;
  void ShowAchievements() override;

  void Update(float unscaledDelta) override;

  // The failing switch: while on, sign-ins answer false.
  void SetSignInFails(bool fails) { options_.signInFails = fails; }

  // The screen model, for the overlay that draws it.
  Screen OpenScreen() const { return screen_; }
  // The leaderboard on screen, or nullptr when the leaderboard screen is not open.
  const LeaderboardDefinition* OpenLeaderboard() const;
  // The best entries of the leaderboard on screen, best first; empty when
  // that screen is not open.
  std::vector<LeaderboardRow> LeaderboardRows(std::size_t maxRows = 10) const;
  // Every achievement of the catalog, in its order, with the player's progress.
  std::vector<AchievementRow> AchievementRows() const;
  void SetUnlockListener(UnlockListener listener) override { unlockListener_ = std::move(listener); }
  void CloseScreen();

  // Writes changed records now (for the owner's persistence). False when
  // they could not be written.
  bool Flush() { return records_.Flush(); }
  // Like Flush, but after a failed write it waits for the next change
  // before trying again (the end-of-frame write).
  bool FlushIfDirty() { return records_.FlushIfDirty(); }
  bool Dirty() const { return records_.Dirty(); }
  // Stops writing the records file: what was loaded stays, later changes
  // live in memory only (a data folder that can be read but not written, or
  // that another copy of the game is using, which the caller has reported
  // once).
  void KeepRecordsInMemory() { records_.KeepChangesInMemory(); }

 private:
  struct AchievementState {
    int steps = 0;
    bool unlocked = false;
  };
  struct ScoreEntry {
    std::string player;
    std::int64_t score = 0;
    std::string date;
  };
  using Achievements = std::map<std::string, AchievementState>;
  using Leaderboards = std::map<std::string, std::vector<ScoreEntry>>;

  engine::JsonFileStore::Decoding DecodeRecords(const nlohmann::json& document);
  nlohmann::json EncodeRecords() const;
  void Answer(Completion done, bool success);
  void Debug(std::string_view line) const;
  void CompleteSignIn(std::uint64_t attempt);
  void Changed();
  std::string Today() const;

  LocalGameServicesOptions options_;
  std::string playerName_;

  bool initialized_ = false;
  bool activated_ = false;
  bool debugLogging_ = false;

  bool signedIn_ = false;
  std::vector<Completion> signInWaiters_;
  std::uint64_t signInAttempt_ = 0;  // bumped by SignOut to cancel a pending answer
  std::optional<engine::Image> avatar_;

  Achievements achievements_;
  Leaderboards leaderboards_;
  engine::JsonFileStore records_;  // after the records it loads

  Screen screen_ = Screen::None;
  std::string screenLeaderboard_;

  CallbackQueue answers_;
  UnlockListener unlockListener_;
  // Tells the listener of a first unlock, on the frame the answer comes.
  void TellUnlocked(const AchievementDefinition& def);
};

}  // namespace services
