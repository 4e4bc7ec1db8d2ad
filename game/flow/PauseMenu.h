#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace dropshaft {

// The pause panel's ways out and its switches, beside the pause controller:
// RESTART and MENU leave the run (it ends there: its score is stored as at
// any end, see InGameUIController::LeaveRun), MUSIC and SOUND switch the
// stored settings and say ON or OFF in words as well as colour.
//
// The back key (Escape) pauses during play, the pause button's own press,
// and resumes from the fully shown panel. During the continue offer the
// pause button is off, and the back key is the offer's (it restarts).
class PauseMenu : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::Button> restartButton;
  engine::Ref<engine::Button> menuButton;
  engine::Ref<engine::Button> musicButton;
  engine::Ref<engine::Button> soundButton;
  // The switches' captions: the name and then "ON" or "OFF".
  std::string musicCaption = "MUSIC";
  std::string soundCaption = "SOUND";
  // The switches' fills when on, and the fill of either when off.
  engine::Color musicOnColor{0.61f, 0.36f, 0.9f, 1.0f};
  engine::Color soundOnColor{0.23f, 0.53f, 1.0f, 1.0f};
  engine::Color offColor{0.29f, 0.29f, 0.37f, 1.0f};

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowSwitches();

  int musicListener_ = -1;
  int soundListener_ = -1;
};

}  // namespace dropshaft
