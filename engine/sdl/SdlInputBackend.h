#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/input/AxisSmoother.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputState.h"
#include "engine/input/PointerTracker.h"

namespace engine {

// Input from SDL's event queue, for a game running in a window (or on a
// phone):
//  - keys: Escape and the system back key (AC_BACK) are Key::Escape; the
//    arrows and A/D, and a game controller's d-pad, steer the "Horizontal"
//    axis, which eases toward the held direction (AxisSmoother); a
//    controller's left stick feeds the axis too (the larger deflection wins);
//  - the left mouse button and every finger are touches, the first contact
//    held is the pointer (PointerTracker's rules); positions are in the engine's screen pixels with
//    y up. Event coordinates are expected in the logical screen: a renderer
//    with SDL_RenderSetLogicalSize maps window pixels there itself (bars of
//    the letterbox included), and positions outside the screen are clamped
//    to its edge;
//  - the accelerometer (a phone's, else a controller's, else the readings
//    the platform feeds in through FedAccelerometer, as a browser does) as
//    the gravity vector in g, opened only while the game enables the
//    gyroscope;
//  - window and application events: closing the window quits, focus changes
//    reach Engine::NotifyFocus, going to the background (minimising the
//    window, a browser's page going out of view) and coming back reach
//    Engine::NotifyPause.
//
// Losing focus lets go of every key and contact, so nothing stays stuck
// while the player is elsewhere. Losing focus and going to the background
// also press Key::P (the pause key; a controller's Start is the same key)
// for that frame, after the engine's notification: a game pauses on it as
// on the player's own press, and since it is input, a recording of the run
// plays the pause back in the same frame.
//
// Construct it after SDL_Init; it starts the event, controller and sensor
// subsystems it needs and stops them when destroyed. Main thread only.
class SdlInputBackend final : public InputBackend {
 public:
  SdlInputBackend();
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  // Takes every queued SDL event, then updates the axis and the gravity.
  void Poll(Engine& engine, InputState& state) override;

  // Whether an accelerometer was found when the backend started.
  bool HasAccelerometer() const { return !accelerometers_.empty(); }

  // The key an SDL key code stands for, if the game uses it.
  static std::optional<Key> KeyFor(SDL_Keycode code);
  // A left-stick reading (-32768..32767) as an axis value, with a dead zone
  // around the centre so a resting stick reads exactly 0.
  static float StickValue(Sint16 raw);

 private:
  // The mouse is contact source -1; fingers use their (non-negative) SDL ids
  // shifted by one, so the two never collide.
  using Source = PointerTracker::Source;
  static constexpr Source MouseSource = -1;

  void BeginPoll(InputState& state);
  void HandleEvent(const SDL_Event& event, Engine& engine, InputState& state);
  void EndPoll(Engine& engine, InputState& state);

  void HandleWindowEvent(const SDL_WindowEvent& event, Engine& engine, InputState& state);
  void SetPaused(Engine& engine, bool paused);
  void LetGoOfEverything(InputState& state);
  static void PressPauseKey(InputState& state);


  void KeyChanged(Key key, bool down, InputState& state);
  void OpenController(int deviceIndex);
  void CloseController(SDL_JoystickID instance);
  void UpdateGravity(InputState& state, float seconds);
  bool ReadAccelerometer(Vector3& gravity);

  PointerTracker pointer_;

  AxisSmoother keyAxis_;
  float stick_ = 0.0f;

  std::vector<SDL_GameController*> controllers_;
  std::vector<SDL_SensorID> accelerometers_;  // found at start
  SDL_Sensor* sensor_ = nullptr;              // open while the gyroscope is enabled
  bool gravityFiltered_ = false;
  Vector3 gravity_{0.0f, -1.0f, 0.0f};

  std::optional<bool> hasFocus_;
  bool paused_ = false;
  bool minimized_ = false;
  Uint32 subsystems_ = 0;
};

}  // namespace engine
