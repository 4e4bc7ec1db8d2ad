#pragma once

#include "services/GameServices.h"
#include "services/RewardedAds.h"

namespace dropshaft {

// The two online clients the game talks to: the game service and the
// rewarded-video client. The application installs its instances once at
// start (the local implementations by default) and tests install doubles;
// game code reaches them only through here, so nothing in the game knows
// which implementation runs.
//
// The clients are not owned: whoever installs them keeps them alive until
// they are replaced or cleared. Using a client while none is installed is a
// programming error and throws std::logic_error.
class Clients {
 public:
  static void Use(services::GameServices* gameServices, services::RewardedAds* rewardedAds);
  static void Clear() { Use(nullptr, nullptr); }

  static bool HasGameServices() { return gameServices_ != nullptr; }
  static bool HasRewardedAds() { return rewardedAds_ != nullptr; }
  // Asked every frame: inline, with the missing client's error out of line.
  static services::GameServices& GameServices() {
    if (gameServices_ == nullptr) [[unlikely]]
      Missing("No game-services client is installed.");
    return *gameServices_;
  }
  static services::RewardedAds& RewardedAds() {
    if (rewardedAds_ == nullptr) [[unlikely]]
      Missing("No rewarded-video client is installed.");
    return *rewardedAds_;
  }

 private:
  [[noreturn]] static void Missing(const char* what);
  static inline services::GameServices* gameServices_ = nullptr;
  static inline services::RewardedAds* rewardedAds_ = nullptr;
};

// Installs clients for a scope and puts the previous ones back at its end
// (tests).
class ScopedClients {
 public:
  ScopedClients(services::GameServices* gameServices, services::RewardedAds* rewardedAds)
      : previousServices_(Clients::HasGameServices() ? &Clients::GameServices() : nullptr),
        previousAds_(Clients::HasRewardedAds() ? &Clients::RewardedAds() : nullptr) {
    Clients::Use(gameServices, rewardedAds);
  }
  ~ScopedClients() { Clients::Use(previousServices_, previousAds_); }
  ScopedClients(const ScopedClients&) = delete;
  ScopedClients& operator=(const ScopedClients&) = delete;

 private:
  services::GameServices* previousServices_;
  services::RewardedAds* previousAds_;
};

}  // namespace dropshaft
