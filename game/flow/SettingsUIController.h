#pragma once

#include "engine/anim/Animator.h"
#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/flow/MainMenuUIController.h"
#include "game/profile/TiltSensivity.h"

namespace dropshaft {

class InputController;

// The settings panel of the main menu: music and sound, the input mode, the
// tilt sensitivity and the graphics quality, each applied and stored at once
// through Settings, and a bloom caption that flips between "On" and "Off".
// Opening locks the menu behind it; the close button or Escape hides it, and
// the menu takes input again once the panel's animation reports "Hidden".
//
// The two mode toggles must be exclusive in the scene (one toggle group):
// the code only reacts to the toggle that turns on.
class SettingsUIController : public engine::Component {
 public:
  // Scene fields.
  engine::Ref<engine::Animator> settingsPanelAnimator;  // triggers "Show", "Hide"; state "Hidden"
  engine::Ref<MainMenuUIController> mainMenuUI;
  engine::Ref<engine::Button> musicButton;
  engine::Ref<engine::Button> soundButton;
  engine::Ref<engine::Button> settingsButton;
  engine::Color defaultMusicColor{1, 1, 1, 1};  // taken from the music button's image at start
  engine::Color defaultSoundColor{1, 1, 1, 1};  // the same for sound
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Toggle> tiltModeToggle;
  engine::Ref<engine::Toggle> tapnholdModeToggle;
  engine::Color defaultTiltSensitivityTextColor{1, 1, 1, 1};
  engine::Color selectedTiltSensitivityTextColor{1, 1, 0, 1};
  engine::Ref<engine::Button> lowTiltSensivityButton;
  engine::Ref<engine::Button> mediumTiltSensivityButton;
  engine::Ref<engine::Button> highTiltSensivityButton;
  engine::Color defaultQualityTextColor{1, 1, 1, 1};
  engine::Color selectedQualityTextColor{1, 1, 0, 1};
  engine::Ref<engine::Button> lowQualityButton;
  engine::Ref<engine::Button> mediumQualityButton;
  engine::Ref<engine::Button> highQualityButton;
  engine::Ref<engine::Button> bloomButton;

  // Applies `index` to the engine's quality level, stores it, and highlights
  // the matching caption (none for an index outside 0 to 2).
  void SelectQuality(int index);
  // Starts hiding the panel; a close already under way is left alone.
  void Close();
  bool Closing() const { return closing; }

  void Start() override;
  void Update() override;

 private:
  void UpdateButtons();
  void InitControls();
  void InitGraphics();
  void SelectTiltSensitivity();
  void OpenPanel();
  engine::Routine ActiveMenuOnHide();
  InputController* Input() const;

  engine::Ref<InputController> input;
  bool closing = false;
};

}  // namespace dropshaft
