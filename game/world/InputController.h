#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "game/profile/InputMode.h"
#include "game/profile/TiltSensivity.h"

namespace dropshaft {

// Turns what the player does into one steering value in [-1, 1] every frame:
// the device's tilt (TILT) or a finger held on the screen, stronger the
// farther it is from the centre line (TAP_N_HOLD). In a desktop development
// run (Application::IsEditor) the "Horizontal" axis steers in either mode.
//
// One controller lives for the whole application: the first one created
// registers in Velmora::Singletons and survives scene loads; any later one
// destroys its own entity at creation and does nothing else.
class InputController : public engine::Component {
 public:
  // Tilt ranges (gravity's x, in g, at full deflection): smaller is more sensitive.
  float lowTiltSensitivity = 0.35f;
  float mediumTiltSensitivity = 0.3f;
  float highTiltSensitivity = 0.25f;

  // The steering value of this frame: negative left, positive right.
  float InputValue() const { return inputValue_; }
  // Whether the device has a gravity sensor (the settings screen greys out
  // its tilt toggle otherwise).
  bool IsTiltModeSupported() const;

  InputMode GetInputMode() const { return inputMode_; }
  // Takes effect from the next frame and is stored at once: it writes
  // Settings::SetInputMode, which saves and raises inputModeChanged.
  void SetInputMode(InputMode mode);

  // LOW and HIGH pick their ranges; MEDIUM and any other value the medium
  // one. Does not store the setting (the caller does). Until the first call
  // the medium range is in force.
  void SetTiltSensitivity(TiltSensivity sensivity);
  // The tilt range in force.
  float TiltSensitivity() const { return tiltSensitivity_.value_or(mediumTiltSensitivity); }

  // This controller gave way to an earlier one and destroyed itself.
  bool IsDuplicate() const { return duplicate_; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // A stored TILT on a device without a gravity sensor becomes TAP_N_HOLD,
  // stored too.
  void CheckInputModes();
  float TapAndHoldValue() const;

  // Empty until SetTiltSensitivity: the medium field is read then, so a
  // scene's value for it counts even before the settings screen's call.
  std::optional<float> tiltSensitivity_;
  float inputValue_ = 0.0f;
  InputMode inputMode_ = InputMode::TILT;
  bool duplicate_ = false;
};

}  // namespace dropshaft
