#pragma once

#include <cstdint>
#include <string_view>

#include "engine/ui/UiEvent.h"
#include "game/profile/InputMode.h"
#include "game/profile/TiltSensivity.h"

namespace dropshaft {

// The player's nine stored settings, held in memory for the whole process.
//
// The first use of any member (a getter, a setter, or an event's
// AddListener, RemoveListener or Invoke) loads all nine from the current
// preference store (engine::PlayerPrefs), so a store must be installed by
// then. A missing key gives the default below; stored integers are taken as
// they are (any nonzero int is true, an enumeration keeps an int outside its
// values). Loading writes nothing back.
//
// Every setter assigns the value, writes all nine settings as integers and
// flushes the preference store, then (Music, Sound and InputMode only)
// raises its event. It never compares with the old value: setting the value
// already held still saves and still raises the event.
//
//   key                       default
//   "music"                   true
//   "sound"                   true
//   "inputMode"               TILT
//   "tiltModeIntroduced"      false
//   "tapnholdModeIntroduced"  false
//   "quality"                 the engine's quality level at the load (or 0
//                             when no engine is running)
//   "loggedIn"                false
//   "introduced"              false
//   "tiltSensivity"           MEDIUM
//
// Main thread only.
class Settings {
 public:
  // A parameterless event whose every use first loads the settings, so a
  // listener added before any getter still sees a loaded store.
  class Event : public engine::UiEvent<> {
   public:
    int AddListener(Listener listener);
    void RemoveListener(int handle);
    void Invoke();
  };

  static inline Event musicChanged;
  static inline Event soundChanged;
  static inline Event inputModeChanged;

  static constexpr std::string_view _musicKey = "music";
  static constexpr std::string_view _soundKey = "sound";
  static constexpr std::string_view _inputModeKey = "inputMode";
  static constexpr std::string_view _tiltModeIntroducedKey = "tiltModeIntroduced";
  static constexpr std::string_view _tapnholdModeIntroducedKey = "tapnholdModeIntroduced";
  static constexpr std::string_view _qualityKey = "quality";
  static constexpr std::string_view _loggedInKey = "loggedIn";
  static constexpr std::string_view _introductionKey = "introduced";
  static constexpr std::string_view _tiltSensivityKey = "tiltSensivity";

  Settings() = delete;

  static bool Music();
  static void SetMusic(bool value);
  static bool Sound();
  static void SetSound(bool value);
  static InputMode GetInputMode();
  static void SetInputMode(InputMode value);
  static bool TiltModeIntroduced();
  static void SetTiltModeIntroduced(bool value);
  static bool TapnHoldModeIntroduced();
  static void SetTapnHoldModeIntroduced(bool value);
  static std::int32_t Quality();
  static void SetQuality(std::int32_t value);
  static bool LoggedIn();
  static void SetLoggedIn(bool value);
  static bool Introduced();
  static void SetIntroduced(bool value);
  static TiltSensivity GetTiltSensivity();
  static void SetTiltSensivity(TiltSensivity value);

  // The one-time flag of `mode`'s introduction (TiltModeIntroduced or
  // TapnHoldModeIntroduced), read and set; an unknown mode reads as
  // introduced and setting it stores nothing.
  static bool SteeringIntroduced(InputMode mode);
  static void SetSteeringIntroduced(InputMode mode);

  // Drops the loaded values so the next use loads again from whatever store
  // is current then, as a new process would (ResetProcessState). Listeners stay.
  static void Forget();

 private:
  static void EnsureLoaded();
  static void LoadSettings();
  static void SaveSettings();

  static inline bool loaded_ = false;
  static inline bool _music = true;
  static inline bool _sound = true;
  static inline bool _tiltModeIntroduced = false;
  static inline bool _tapnholdModeIntroduced = false;
  static inline bool _loggedIn = false;
  static inline bool _introduced = false;
  static inline InputMode _inputMode = InputMode::TILT;
  static inline std::int32_t _quality = 0;
  static inline TiltSensivity _tiltSensivity = TiltSensivity::MEDIUM;
};

}  // namespace dropshaft
