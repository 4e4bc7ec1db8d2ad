#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace dropshaft {

// What the settings panel says beside its colours: MUSIC and SOUND read ON
// or OFF, TILT SENSITIVITY is dimmed (and its choices take no press) unless
// TILT steers, and says why TILT cannot be chosen on a device without a
// tilt sensor; BLOOM switches the High level's glow for the process (not
// stored) and says ON or OFF; LESS MOTION (reduced motion), LARGER TEXT and
// HAPTICS switch the comfort settings and say ON or OFF (HAPTICS gives a
// short buzz as it turns on, so the player feels what it is). Follows the settings' events, so it
// is right after every change wherever it was made.
class SettingsWords : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::Button> musicButton;
  engine::Ref<engine::Button> soundButton;
  engine::Ref<engine::Button> bloomButton;
  engine::Ref<engine::Button> reducedMotionButton;
  engine::Ref<engine::Button> largerTextButton;
  engine::Ref<engine::Button> hapticsButton;  // none where nothing can buzz
  engine::Ref<engine::Text> tiltSensitivityLabel;
  std::vector<engine::Ref<engine::Button>> tiltSensitivityButtons;
  std::string tiltSensitivityWords = "TILT SENSITIVITY";
  // One line of the settings card at the least caption size.
  std::string noSensorWords = "TILT SENSITIVITY \u00B7 NO SENSOR HERE";
  float dimmedAlpha = 0.35f;

  void Start() override;
  void OnDestroy() override;

  // Shows every word and dimming as the settings stand.
  void Refresh();

 private:
  int musicListener_ = -1;
  int soundListener_ = -1;
  int modeListener_ = -1;
};

}  // namespace dropshaft
