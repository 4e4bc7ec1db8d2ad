/*
 * Holds the settings in static fields that are filled once from the preference store and written
 * back as a whole on each change. Getters, setters and event calls all pass through EnsureLoaded.
 * In a setter that call must come before the assignment, or a later first load would replace the
 * new value. The setter then saves and, where the setting has an event, raises it last. Forget
 * only makes the next use load again.
 */
#include "game/profile/Settings.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"

namespace dropshaft {

namespace {

using engine::PlayerPrefs;

// HasKey is asked first because a stored 0 and a missing key differ: for music, a stored 0 gives
// false, while no key gives true.
bool ReadBool(std::string_view key, bool absent) {
  return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key) != 0 : absent;
}

std::int32_t ReadInt(std::string_view key, std::int32_t absent) {
  return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key) : absent;
}

std::int32_t AsInt(bool value) { return value ? 1 : 0; }

}  // namespace

int Settings::Event::AddListener(Listener listener) {
  EnsureLoaded();
  // The base method is named in full; a plain AddListener here would call this one again without
  // end.
  return UiEvent::AddListener(std::move(listener));
}

void Settings::Event::RemoveListener(int handle) {
  EnsureLoaded();
  UiEvent::RemoveListener(handle);
}

void Settings::Event::Invoke() {
  EnsureLoaded();
  UiEvent::Invoke();
}

void Settings::EnsureLoaded() {
  if (loaded_) return;
  LoadSettings();
  // Only after a load that got through: with no store installed PlayerPrefs
  // throws, and the next use tries again.
  loaded_ = true;
}

void Settings::LoadSettings() {
  _music = ReadBool(_musicKey, true);
  _sound = ReadBool(_soundKey, true);
  _tiltModeIntroduced = ReadBool(_tiltModeIntroducedKey, false);
  _tapnholdModeIntroduced = ReadBool(_tapnholdModeIntroducedKey, false);
  _inputMode = static_cast<InputMode>(ReadInt(_inputModeKey, static_cast<std::int32_t>(InputMode::TILT)));
  // Only a fallback for a missing key. It is not written back by the load, but the first setter of
  // any setting stores it along with the rest.
  const std::int32_t engineQuality = engine::Engine::HasCurrent() ? engine::Engine::Current().App().QualityLevel() : 0;
  _quality = ReadInt(_qualityKey, engineQuality);
  _loggedIn = ReadBool(_loggedInKey, false);
  _introduced = ReadBool(_introductionKey, false);
  _tiltSensivity =
      static_cast<TiltSensivity>(ReadInt(_tiltSensivityKey, static_cast<std::int32_t>(TiltSensivity::MEDIUM)));
}

// Writes the fields as they stand, so they must have been loaded: called earlier, it would put the
// defaults over what the player had stored.
void Settings::SaveSettings() {
  PlayerPrefs::SetInt(_musicKey, AsInt(_music));
  PlayerPrefs::SetInt(_soundKey, AsInt(_sound));
  PlayerPrefs::SetInt(_tiltModeIntroducedKey, AsInt(_tiltModeIntroduced));
  PlayerPrefs::SetInt(_tapnholdModeIntroducedKey, AsInt(_tapnholdModeIntroduced));
  PlayerPrefs::SetInt(_inputModeKey, static_cast<std::int32_t>(_inputMode));
  PlayerPrefs::SetInt(_qualityKey, _quality);
  PlayerPrefs::SetInt(_loggedInKey, AsInt(_loggedIn));
  PlayerPrefs::SetInt(_introductionKey, AsInt(_introduced));
  PlayerPrefs::SetInt(_tiltSensivityKey, static_cast<std::int32_t>(_tiltSensivity));
  // A failed write has already been logged by the store, which keeps the
  // values and tries again at its next flush.
  PlayerPrefs::Flush();
}

bool Settings::Music() {
  EnsureLoaded();
  return _music;
}
void Settings::SetMusic(bool value) {
  EnsureLoaded();
  _music = value;
  SaveSettings();
  // Raised after the save, so a listener that calls Music() reads the new value and the store
  // already holds it.
  musicChanged.Invoke();
}

bool Settings::Sound() {
  EnsureLoaded();
  return _sound;
}
void Settings::SetSound(bool value) {
  EnsureLoaded();
  _sound = value;
  SaveSettings();
  soundChanged.Invoke();
}

InputMode Settings::GetInputMode() {
  EnsureLoaded();
  return _inputMode;
}
void Settings::SetInputMode(InputMode value) {
  EnsureLoaded();
  _inputMode = value;
  SaveSettings();
  inputModeChanged.Invoke();
}

bool Settings::TiltModeIntroduced() {
  EnsureLoaded();
  return _tiltModeIntroduced;
}
void Settings::SetTiltModeIntroduced(bool value) {
  EnsureLoaded();
  _tiltModeIntroduced = value;
  SaveSettings();
}

bool Settings::TapnHoldModeIntroduced() {
  EnsureLoaded();
  return _tapnholdModeIntroduced;
}
void Settings::SetTapnHoldModeIntroduced(bool value) {
  EnsureLoaded();
  _tapnholdModeIntroduced = value;
  SaveSettings();
}

std::int32_t Settings::Quality() {
  EnsureLoaded();
  return _quality;
}
// Stores the number only; the engine's own quality level is not changed here, and no event tells
// of it.
void Settings::SetQuality(std::int32_t value) {
  EnsureLoaded();
  _quality = value;
  SaveSettings();
}

bool Settings::LoggedIn() {
  EnsureLoaded();
  return _loggedIn;
}
void Settings::SetLoggedIn(bool value) {
  EnsureLoaded();
  _loggedIn = value;
  SaveSettings();
}

bool Settings::Introduced() {
  EnsureLoaded();
  return _introduced;
}
void Settings::SetIntroduced(bool value) {
  EnsureLoaded();
  _introduced = value;
  SaveSettings();
}

TiltSensivity Settings::GetTiltSensivity() {
  EnsureLoaded();
  return _tiltSensivity;
}
void Settings::SetTiltSensivity(TiltSensivity value) {
  EnsureLoaded();
  _tiltSensivity = value;
  SaveSettings();
}

// The fields keep their old values until the next use, when LoadSettings assigns every one of
// them. No change is lost, as each setter has already written to the store.
void Settings::Forget() { loaded_ = false; }

bool Settings::SteeringIntroduced(InputMode mode) {
  switch (mode) {
    case InputMode::TILT:
      return TiltModeIntroduced();
    case InputMode::TAP_N_HOLD:
      return TapnHoldModeIntroduced();
  }
  // Reached for a stored mode outside the list, say 7, which LoadSettings keeps; true means no
  // introduction is reported as pending for it.
  return true;
}

void Settings::SetSteeringIntroduced(InputMode mode) {
  switch (mode) {
    case InputMode::TILT:
      SetTiltModeIntroduced(true);
      return;
    case InputMode::TAP_N_HOLD:
      SetTapnHoldModeIntroduced(true);
      return;
  }
}

}  // namespace dropshaft
