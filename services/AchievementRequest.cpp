/*
 * Decides whether an achievement request may go ahead and how many steps it leaves, without
 * changing any progress. The lookups return the catalog's own definition, or nullptr once a
 * warning is logged, and the caller must then stop.
 */
#include "services/AchievementRequest.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/Log.h"

namespace services {

const AchievementDefinition* AchievementToUnlock(const ServiceCatalog& catalog, const std::string& achievementId) {
  const AchievementDefinition* def = catalog.FindAchievement(achievementId);
  if (def == nullptr)
    engine::Log::Warning("Game services: an unknown achievement was to be unlocked; the request was refused.");
  return def;
}

const AchievementDefinition* AchievementToIncrement(const ServiceCatalog& catalog, const std::string& achievementId,
                                                    int steps) {
  // The checks run from id to kind to steps and stop at the first failure, so a refused request
  // logs one line.
  const AchievementDefinition* def = catalog.FindAchievement(achievementId);
  if (def == nullptr) {
    engine::Log::Warning("Game services: an unknown achievement was to be incremented; the request was refused.");
    return nullptr;
  }
  if (!def->Incremental()) {
    engine::Log::Warning(
        "Game services: an achievement that is not incremental was to be incremented; the request was refused.");
    return nullptr;
  }
  if (steps < 1) {
    engine::Log::WarningFormat("Game services: an achievement increment of {0} steps was refused; it must be at least 1.",
                               steps);
    return nullptr;
  }
  return def;
}

// With a total of 10, 8 held and 5 added give min(13, 10) = 10.
int StepsAfterIncrement(const AchievementDefinition& achievement, int current, int steps) {
  return static_cast<int>(
      std::min<std::int64_t>(static_cast<std::int64_t>(current) + steps, achievement.totalSteps));
}

}  // namespace services
