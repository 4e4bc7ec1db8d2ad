/*
 * Replaces both client pointers in one call, so a null argument uninstalls that client.
 */
#include "game/clients/Clients.h"

#include <stdexcept>

namespace dropshaft {

void Clients::Use(services::GameServices* gameServices, services::RewardedAds* rewardedAds) {
  gameServices_ = gameServices;
  rewardedAds_ = rewardedAds;
}

void Clients::Missing(const char* what) { throw std::logic_error(what); }

}  // namespace dropshaft
