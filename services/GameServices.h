#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/Image.h"

namespace services {

// How a client stands with the server it plays against, for the player's
// badge. The local service has no server.
enum class ServiceLink {
  Local,       // no server: the service lives on this machine
  SignedOut,   // a server is set, nobody is signed in
  Connecting,  // signing in, or reconnecting after a loss
  Online,      // the server answers and took the player's credentials
  Offline,     // the server cannot be reached; what is owed waits on disk
  Refused,     // the server refused this device's credentials
};

// How a game-services client is set up before activation. The game uses the
// default configuration and sets no option.
struct GameServicesConfig {};

// The online game-services client: the local player's sign-in, name and
// avatar, leaderboard scores, achievements and the service's own screens.
//
// Threading and timing: every operation is called on the main thread. Every
// completion callback is called exactly once, on the main thread, from
// inside a later call of Update, never from inside the call that requested
// it; a callback may issue new requests, which are answered on a later frame
// still. Callbacks are optional wherever a default of {} is given.
//
// Identifiers (achievement and leaderboard ids) and the player's name never
// appear in a client's log lines.
class GameServices {
 public:
  using Completion = std::function<void(bool success)>;

  virtual ~GameServices() = default;

  // Set-up, once per process, in this order: ConfigureDefault, Initialize
  // with its result, optionally SetDebugLogging, Activate. Until Activate, the
  // client serves no player: sign-in fails and nothing is reported.
  virtual GameServicesConfig ConfigureDefault() = 0;
  virtual void Initialize(const GameServicesConfig& config) = 0;
  // With debug logging on the client writes an info line for each request
  // and answer; warnings and errors are written either way.
  virtual void SetDebugLogging(bool enabled) = 0;
  virtual void Activate() = 0;

  // True while a player is signed in; answered at once.
  virtual bool IsAuthenticated() const = 0;
  // The signed-in player's display name; empty while signed out.
  virtual std::string UserName() const = 0;
  // The signed-in player's avatar, or nullptr while signed out or while it is
  // still loading (it arrives a few frames after sign-in). The pointer stays
  // valid until the next SignOut or Authenticate; read it again each frame.
  virtual const engine::Image* AvatarImage() const = 0;

  // Signs the local player in. `done` gets true once a player is signed in.
  virtual void Authenticate(Completion done) = 0;
  // Signs the player out at once; a sign-in still pending answers false.
  virtual void SignOut() = 0;

  // Submits `score` to a leaderboard. Fails (false) while signed out or for
  // an unknown leaderboard. A score below the player's best still succeeds;
  // the leaderboard keeps the best.
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) = 0;
  // Unlocks an achievement. Unlocking one already unlocked changes nothing and
  // succeeds. Fails while signed out or for an unknown id.
  virtual void UnlockAchievement(const std::string& achievementId, Completion done = {}) = 0;
  // Adds `steps` (at least 1) to an incremental achievement, which unlocks
  // when its total is reached. Fails while signed out, for an unknown id or
  // an achievement that is not incremental.
  virtual void IncrementAchievement(const std::string& achievementId, int steps, Completion done = {}) = 0;

  // Told, on the main thread from the frame loop, of every achievement the
  // signed-in player unlocks for the first time, with its shown name (a
  // game shows a toast). One listener; an empty one stops the telling. A
  // service that cannot tell (it learns of unlocks only later) never calls.
  using UnlockListener = std::function<void(const std::string& achievementId, const std::string& name)>;
  virtual void SetUnlockListener(UnlockListener listener) { (void)listener; }

  // Open the service's own screens over the game. No result.
  virtual void ShowLeaderboard(const std::string& leaderboardId) = 0;
  virtual void ShowAchievements() = 0;

  // How the client stands with its server; answered at once.
  virtual ServiceLink Link() const { return ServiceLink::Local; }
  // The signed-in player's rank on a board of the server ("all-time",
  // "daily-2025-01-31") after their latest verified run there; none when it
  // is not known (yet), or the client has no server. Answered at once.
  virtual std::optional<int> BoardRank(const std::string& board) const {
    (void)board;
    return std::nullopt;
  }
  // The web page of the service's boards, for a link a player shares
  // ("https://server/boards"); empty when the client has no such page.
  virtual std::string BoardsPageUrl() const { return {}; }
  // Changes the player's display name (as typed; the client cleans it).
  // False when this client keeps no name of its own to change.
  virtual bool SetUserName(const std::string& name) {
    (void)name;
    return false;
  }

  // Called by the frame loop once per frame, on the main thread, with the
  // frame's unscaled time: delivers the answers that are due.
  virtual void Update(float unscaledDelta) = 0;
};

}  // namespace services
