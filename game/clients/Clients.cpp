#include "game/clients/Clients.h"

#include <stdexcept>

namespace dropshaft {

void Clients::Use(services::GameServices* gameServices, services::RewardedAds* rewardedAds) {
  gameServices_ = gameServices;
  rewardedAds_ = rewardedAds;
}

services::GameServices& Clients::GameServices() {
  if (!gameServices_) throw std::logic_error("No game-services client is installed.");
  return *gameServices_;
}

services::RewardedAds& Clients::RewardedAds() {
  if (!rewardedAds_) throw std::logic_error("No rewarded-video client is installed.");
  return *rewardedAds_;
}

}  // namespace dropshaft
