#pragma once

#include <string>
#include <vector>

namespace services {

// One achievement as the game service knows it.
struct AchievementDefinition {
  std::string id;       // the service's identifier; never logged
  std::string name;     // what the achievements screen shows
  int totalSteps = 0;   // steps to unlock an incremental achievement; 0 for a plain one
  std::string description{};  // how to earn it, for the achievements screens
  bool Incremental() const { return totalSteps > 0; }
};

// One leaderboard as the game service knows it.
struct LeaderboardDefinition {
  std::string id;    // never logged
  std::string name;  // what the leaderboard screen shows
};

// What the service has been told about a game: its achievements and
// leaderboards, in the order the screens list them. The game passes its own
// table in; the service itself knows no game.
struct ServiceCatalog {
  std::vector<AchievementDefinition> achievements;
  std::vector<LeaderboardDefinition> leaderboards;

  // The entry with this id, or nullptr.
  const AchievementDefinition* FindAchievement(const std::string& id) const {
    for (const auto& a : achievements)
      if (a.id == id) return &a;
    return nullptr;
  }
  const LeaderboardDefinition* FindLeaderboard(const std::string& id) const {
    for (const auto& l : leaderboards)
      if (l.id == id) return &l;
    return nullptr;
  }
};

}  // namespace services
