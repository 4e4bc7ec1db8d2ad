#pragma once

#include <string>

#include "services/ServiceCatalog.h"

namespace services {

// The rules every game service applies to an achievement request before it
// touches any progress, so that the local and the online service refuse the
// same requests with the same lines.

// The achievement a request to unlock names, or nullptr after one warning
// saying why the request is refused.
const AchievementDefinition* AchievementToUnlock(const ServiceCatalog& catalog, const std::string& achievementId);

// The achievement a request to add `steps` names, or nullptr after one
// warning: it must be known, incremental, and the steps at least 1.
const AchievementDefinition* AchievementToIncrement(const ServiceCatalog& catalog, const std::string& achievementId,
                                                    int steps);

// The steps after adding `steps` to `current`, counted in 64 bits so that a
// huge increment cannot wrap below the total, and never past the total.
int StepsAfterIncrement(const AchievementDefinition& achievement, int current, int steps);

}  // namespace services
