/*
 * Computes one steering value per frame from the gravity sensor, the first touch or, in the
 * editor, the horizontal axis. Awake settles which instance stays, Start loads the stored mode and
 * replaces it if the device cannot tilt, and Update then refreshes the value that InputValue hands
 * out. Mode changes after loading go through SetInputMode, which keeps the member and the stored
 * setting equal.
 */
#include "game/world/InputController.h"

#include <cmath>

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "game/profile/Settings.h"
#include "toolkit/Singletons.h"
#include "toolkit/extensions/PrimitiveExts.h"

namespace dropshaft {

void InputController::Awake() {
  if (Velmora::Singletons::Has(this)) {
    // Start and Update return early on this flag, so a duplicate neither requests the sensor nor
    // rewrites the stored mode.
    duplicate_ = true;
    GetEngine().Destroy(Id());
    return;
  }
  Velmora::Singletons::Set(this);
  GetEngine().DontDestroyOnLoad(Id());
}

void InputController::Start() {
  if (duplicate_) return;
  GetEngine().Input().RequestGravitySensor(true, 0.01f);
  inputMode_ = Settings::GetInputMode();
  // Must follow the load above, or the default TILT would be judged instead of the player's stored
  // mode.
  CheckInputModes();
}

bool InputController::IsTiltModeSupported() const { return GetEngine().Input().Gyro().present; }

void InputController::SetInputMode(InputMode mode) {
  inputMode_ = mode;
  Settings::SetInputMode(mode);
}

void InputController::CheckInputModes() {
  if (inputMode_ == InputMode::TILT && !IsTiltModeSupported()) SetInputMode(InputMode::TAP_N_HOLD);
}

void InputController::SetTiltSensitivity(TiltSensivity sensivity) {
  switch (sensivity) {
    case TiltSensivity::LOW:
      // Copies the field, so a later change to it counts only after another call.
      tiltSensitivity_ = lowTiltSensitivity;
      break;
    case TiltSensivity::HIGH:
      tiltSensitivity_ = highTiltSensitivity;
      break;
    default:
      tiltSensitivity_ = mediumTiltSensitivity;
      break;
  }
}

void InputController::Update() {
  if (duplicate_) return;
  engine::Engine& e = GetEngine();
  if (e.App().IsEditor()) {
    inputValue_ = e.Input().GetAxis("Horizontal");
    return;
  }
  switch (inputMode_) {
    case InputMode::TAP_N_HOLD:
      inputValue_ = TapAndHoldValue();
      break;
    case InputMode::TILT: {
      const float range = TiltSensitivity();
      // With a range of 0.3, a gravity x of 0.15 gives 0.5.
      inputValue_ = Velmora::PrimitiveExts::Remap(e.Input().Gyro().gravity.x, -range, range, -1.0f, 1.0f, true);
      break;
    }
    default:
      break;  // an unknown mode keeps the last value
  }
}

float InputController::TapAndHoldValue() const {
  engine::Engine& e = GetEngine();
  const engine::InputState& input = e.Input();
  if (input.TouchCount() == 0) return 0.0f;
  // Only the first touch of the frame steers.
  const float x = input.GetTouch(0).position.x;
  const int width = e.ScreenWidth();
  const int half = width / 2;
  // Full deflection is reached a fifth of the width in from either edge. At width 1000, half is
  // 500 and margin 200, so x 650 gives 0.5 and x 200 or less gives -1.
  const int margin = static_cast<int>(std::nearbyint(0.2 * width));
  if (x >= static_cast<float>(half))
    return Velmora::PrimitiveExts::Remap(x, static_cast<float>(half), static_cast<float>(width - margin), 0.0f, 1.0f,
                                         true);
  return Velmora::PrimitiveExts::Remap(x, static_cast<float>(margin), static_cast<float>(half), -1.0f, 0.0f, true);
}

}  // namespace dropshaft
