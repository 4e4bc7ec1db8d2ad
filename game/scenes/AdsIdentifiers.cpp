/*
 * Looks up the ad client's identifiers in the environment at each call, with built-in defaults.
 */
#include "game/scenes/AdsIdentifiers.h"

#include <cstdlib>

namespace dropshaft::scenes {
namespace {

std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset and gives the fallback.
  return (value != nullptr && *value != '\0') ? std::string(value) : std::string(fallback);
}

}  // namespace

std::string AdsIdentifiers::GameId() { return FromEnvironment("DROPSHAFT_ADS_GAME_ID", "dropshaft-local"); }

std::string AdsIdentifiers::RewardedPlacement() {
  return FromEnvironment("DROPSHAFT_ADS_PLACEMENT", "rewardedVideo");
}

}  // namespace dropshaft::scenes
