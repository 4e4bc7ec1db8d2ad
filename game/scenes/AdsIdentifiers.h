#pragma once

#include <string>

namespace dropshaft::scenes {

// The rewarded-video client's identifiers for this game. They are
// configuration, not code: DROPSHAFT_ADS_GAME_ID and
// DROPSHAFT_ADS_PLACEMENT override the defaults. Never logged.
class AdsIdentifiers {
 public:
  static std::string GameId();
  static std::string RewardedPlacement();
};

}  // namespace dropshaft::scenes
