#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace dropshaft {

// Fits the HUD to the kind of run before the first frame: a daily run says
// DAILY and its date; a watched replay shows who played it where the
// player's badge stands, and no pause button. The pause button is only
// made invisible, never switched off: the replayed run's own presses on it
// are part of its input and must act as they did.
class RunHud : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::Entity> badge;          // the player's badge, hidden while watching
  engine::Ref<engine::Button> pauseButton;    // made invisible while watching
  engine::Ref<engine::Text> watchedCaption;   // "{0}": the replayed player
  engine::Ref<engine::Text> dailyCaption;     // "{0}": the daily date
  std::string watchedWords = "\u25B6 {0}";
  std::string unknownPlayer = "REPLAY";
  std::string dailyWords = "DAILY \u00B7 {0}";

  void Start() override;
};

}  // namespace dropshaft
