/*
 * Drains SDL's event queue into the engine's InputState and passes window and app changes on to
 * the Engine. Poll runs BeginPoll, then HandleEvent for each queued event, then EndPoll, and that
 * order matters: events only update held keys, the pointer tracker and the stored stick value,
 * while EndPoll derives the horizontal axis and gravity from what they left behind. Keyboard and
 * controller buttons meet in KeyChanged, so both follow the same press rules. Quit, focus and
 * pause changes go straight to the engine while the queue is still being read. Controllers and the
 * sensor are held as open SDL handles until they are removed, unused or the backend is destroyed.
 */
#include "engine/sdl/SdlInputBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/input/FedAccelerometer.h"

namespace engine {
namespace {

// A resting stick rarely reads exactly 0.
constexpr float StickDeadZone = 0.2f;
// The accelerometer also feels the hand's own movement; a short low-pass
// keeps the steady part, which is gravity.
constexpr float GravityTimeConstant = 0.1f;

// Both edges are included, so x may equal the screen width itself, one past the last pixel column.
Vector2 ClampToScreen(Vector2 p, const Engine& engine) {
  return {std::clamp(p.x, 0.0f, static_cast<float>(engine.ScreenWidth())),
          std::clamp(p.y, 0.0f, static_cast<float>(engine.ScreenHeight()))};
}

// Mouse coordinates: logical pixels, y down.
Vector2 MouseToScreen(int x, int y, const Engine& engine) {
  // The engine's y grows upwards: on a 600 high screen a click at SDL's y 0 becomes 600, and one
  // at 590 becomes 10.
  return ClampToScreen({static_cast<float>(x), static_cast<float>(engine.ScreenHeight() - y)}, engine);
}

// Finger coordinates: normalised over the logical screen, y down.
Vector2 FingerToScreen(float x, float y, const Engine& engine) {
  // On an 800 by 600 screen a finger at (0.25, 0.25) lands at (200, 450).
  const auto w = static_cast<float>(engine.ScreenWidth());
  const auto h = static_cast<float>(engine.ScreenHeight());
  return ClampToScreen({x * w, (1.0f - y) * h}, engine);
}

}  // namespace

SdlInputBackend::SdlInputBackend() {
  // Each subsystem is counted by SDL; stopping only what was started here
  // leaves the window's own subsystems alone.
  for (Uint32 subsystem : {Uint32{SDL_INIT_EVENTS}, Uint32{SDL_INIT_GAMECONTROLLER}, Uint32{SDL_INIT_SENSOR}}) {
    // A subsystem that fails to start is just left out of the mask; the backend carries on with
    // the others.
    if (SDL_InitSubSystem(subsystem) == 0) subsystems_ |= subsystem;
  }
  if ((subsystems_ & SDL_INIT_SENSOR) != 0) {
    // Sensors are listed once, here, by device index; none is opened until gravity is asked for.
    for (int i = 0; i < SDL_NumSensors(); ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometers_.push_back(i);
  }
}

SdlInputBackend::~SdlInputBackend() {
  // Handles are closed before their subsystems are stopped, since stopping a subsystem may free
  // what they point to.
  if (sensor_ != nullptr) SDL_SensorClose(sensor_);
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (subsystems_ != 0) SDL_QuitSubSystem(subsystems_);
}

// Matches the key's meaning in the current layout (keysym.sym), not its place on the keyboard.
// Keys without a mapping give nullopt and are ignored by the caller.
std::optional<Key> SdlInputBackend::KeyFor(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_a:
      return Key::A;
    case SDLK_d:
      return Key::D;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_p:
      return Key::P;
    default:
      return std::nullopt;
  }
}

// Rescales what lies beyond the dead zone to the full range, so the value grows from 0 at its edge
// instead of jumping to 0.2. A raw 19660 is about 0.6 and gives (0.6 - 0.2) / 0.8 = 0.5. The clamp
// is for -32768, which would otherwise come out slightly below -1.
float SdlInputBackend::StickValue(Sint16 raw) {
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  const float magnitude = std::fabs(v);
  if (magnitude < StickDeadZone) return 0.0f;
  return std::copysign((magnitude - StickDeadZone) / (1.0f - StickDeadZone), v);
}

void SdlInputBackend::Poll(Engine& engine, InputState& state) {
  BeginPoll(state);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event, engine, state);
  EndPoll(engine, state);
}

void SdlInputBackend::BeginPoll(InputState& state) { pointer_.BeginPoll(state); }

void SdlInputBackend::HandleEvent(const SDL_Event& event, Engine& engine, InputState& state) {
  switch (event.type) {
    case SDL_QUIT:
      engine.App().Quit();
      break;
    case SDL_APP_TERMINATING:
      // The system may end the process soon after this event, so the game is told at once as well
      // as asking the application to quit.
      engine.App().Quit();
      engine.NotifyQuit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      SetPaused(engine, true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(engine, false);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window, engine, state);
      break;

    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats must be dropped here: after a focus loss has emptied keysHeld, a repeat of a key
      // still down would look like a new press to KeyChanged.
      if (event.key.repeat != 0) break;
      if (auto key = KeyFor(event.key.keysym.sym)) KeyChanged(*key, event.type == SDL_KEYDOWN, state);
      break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events too; their mouse copies are skipped.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        pointer_.Began(MouseSource, MouseToScreen(event.button.x, event.button.y, engine), state);
      else
        pointer_.Ended(MouseSource, MouseToScreen(event.button.x, event.button.y, engine), state);
      break;
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      pointer_.Hover(MouseSource, MouseToScreen(event.motion.x, event.motion.y, engine), state);
      break;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Mouse copies of the pointer, when SDL is asked to make them.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Moves finger ids up by one, so finger 0 is source 1.
      const Source source = static_cast<Source>(event.tfinger.fingerId) + 1;
      const Vector2 p = FingerToScreen(event.tfinger.x, event.tfinger.y, engine);
      if (event.type == SDL_FINGERDOWN) pointer_.Began(source, p, state);
      else if (event.type == SDL_FINGERMOTION) pointer_.Moved(source, p, state);
      else pointer_.Ended(source, p, state);
      break;
    }

    case SDL_CONTROLLERDEVICEADDED:
      // For an added device "which" is a device index, but for a removed one it is an instance id;
      // the two must not be swapped.
      OpenController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // SDL sends an axis event only when the value changes, so the last one is kept between
      // polls. The controllers share this one value: whichever moved last sets it.
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_ = StickValue(event.caxis.value);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      std::optional<Key> key;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_B:
          key = Key::Escape;
          break;
        case SDL_CONTROLLER_BUTTON_A:
          key = Key::Return;
          break;
        case SDL_CONTROLLER_BUTTON_START:
          key = Key::P;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          key = Key::Left;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          key = Key::Right;
          break;
        default:
          break;
      }
      if (key) KeyChanged(*key, event.type == SDL_CONTROLLERBUTTONDOWN, state);
      break;
    }
    default:
      break;
  }
}

void SdlInputBackend::HandleWindowEvent(const SDL_WindowEvent& event, Engine& engine, InputState& state) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      engine.App().Quit();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (hasFocus_ == true) break;
      hasFocus_ = true;
      engine.NotifyFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (hasFocus_ == false) break;
      hasFocus_ = false;
      // Key releases go to another window once focus is gone, so anything still held would stay
      // held. This runs before the game hears of the focus loss.
      LetGoOfEverything(state);
      engine.NotifyFocus(false);
      PressPauseKey(state);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:  // a browser's page going out of view, too
      minimized_ = true;
      SetPaused(engine, true);
      PressPauseKey(state);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      // These events also come for a window that was never minimised, such as when it is first
      // shown. Without this check they could end a pause that the app's move to the background
      // began.
      if (!minimized_) break;
      minimized_ = false;
      SetPaused(engine, false);
      break;
    default:
      break;
  }
}

void SdlInputBackend::SetPaused(Engine& engine, bool paused) {
  // A phone going to the background and a window being minimised can both
  // report; the game hears each change once.
  if (paused_ == paused) return;
  // Stored before the notification, so a nested call with the same value returns early.
  paused_ = paused;
  engine.NotifyPause(paused);
}

void SdlInputBackend::PressPauseKey(InputState& state) {
  // Down for this frame, held by nobody: the game reads it as any press,
  // and a recording of the input plays the pause back where it happened.
  state.keysDown.insert(Key::P);
}

void SdlInputBackend::LetGoOfEverything(InputState& state) {
  // Only held keys are cleared here, not keysDown, so a press from earlier in the same poll still
  // counts.
  state.keysHeld.clear();
  pointer_.LetGoOfEverything(state);
  stick_ = 0.0f;
}

// keysDown gets a key only when it was not held yet, so pressing Left on the pad while the Left
// arrow is down adds no second press. A tap that starts and ends within one poll leaves keysHeld
// without the key but stays in keysDown, so the game still sees it.
void SdlInputBackend::KeyChanged(Key key, bool down, InputState& state) {
  if (down) {
    if (!state.keysHeld.contains(key)) state.keysDown.insert(key);
    state.keysHeld.insert(key);
  } else {
    state.keysHeld.erase(key);
  }
}

void SdlInputBackend::OpenController(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) {
    Log::Warning(fmt::format("A game controller could not be opened: {}", SDL_GetError()));
    return;
  }
  // SDL reports controllers present at start-up as added too; keep each once.
  if (std::find(controllers_.begin(), controllers_.end(), controller) != controllers_.end()) {
    // Opening a controller that is already open returns the same pointer with its reference count
    // raised; this close gives back only that extra reference.
    SDL_GameControllerClose(controller);
    return;
  }
  controllers_.push_back(controller);
}

void SdlInputBackend::CloseController(SDL_JoystickID instance) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != instance) continue;
    SDL_GameControllerClose(*it);
    controllers_.erase(it);
    // A controller that is gone sends no event for its stick returning to the centre, so a tilt it
    // left behind would last.
    stick_ = 0.0f;
    return;
  }
}

void SdlInputBackend::EndPoll(Engine& engine, InputState& state) {
  pointer_.EndPoll(state);

  const float seconds = engine.Clock().unscaledDeltaTime;
  const bool right = state.keysHeld.contains(Key::Right) || state.keysHeld.contains(Key::D);
  const bool left = state.keysHeld.contains(Key::Left) || state.keysHeld.contains(Key::A);
  // Left and right held together cancel out to a target of 0.
  const float keys = keyAxis_.Step((right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), seconds);
  // The stronger input wins rather than the sum: a stick at -0.5 beats keys at 0.3. On a tie the
  // keys are used.
  state.horizontal = std::fabs(stick_) > std::fabs(keys) ? stick_ : keys;

  UpdateGravity(state, seconds);
}

void SdlInputBackend::UpdateGravity(InputState& state, float seconds) {
  bool controllerAccelerometer = false;
  for (SDL_GameController* c : controllers_)
    if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) == SDL_TRUE) controllerAccelerometer = true;
  // Set even while the gyro is disabled, so the game can find out whether there is anything to
  // enable. Recomputed each poll because controllers come and go.
  state.gyro.present =
      !accelerometers_.empty() || controllerAccelerometer || FedAccelerometer::Latest().has_value();

  if (!state.gyro.enabled || !state.gyro.present) {
    // Closed while unused: the sensor costs battery on a phone.
    if (sensor_ != nullptr) {
      SDL_SensorClose(sensor_);
      sensor_ = nullptr;
    }
    for (SDL_GameController* c : controllers_)
      if (SDL_GameControllerIsSensorEnabled(c, SDL_SENSOR_ACCEL) == SDL_TRUE)
        SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_FALSE);
    // Makes the next reading after re-enabling start the filter afresh instead of blending with an
    // old direction.
    gravityFiltered_ = false;
    return;
  }

  Vector3 reading;
  // A failed read leaves the last gravity and the filter as they were.
  if (!ReadAccelerometer(reading)) return;
  // The first reading is taken whole, so gravity does not drift in from a stale value.
  if (!gravityFiltered_) {
    gravity_ = reading;
    gravityFiltered_ = true;
  } else {
    // The weight follows the frame time: 0.1 s gives 0.5, 0.025 s gives 0.2, and 0 s leaves
    // gravity unchanged.
    const float k = seconds / (GravityTimeConstant + seconds);
    gravity_ += (reading - gravity_) * k;
  }
  state.gyro.gravity = gravity_;
}

// Tries the device's own sensor, then the controllers in order, then the fed reading, and stops at
// the first that answers. Returns false with the argument untouched when none does. A device
// upright at rest reads about (0, 9.81, 0), which comes out as (0, -1, 0).
bool SdlInputBackend::ReadAccelerometer(Vector3& gravity) {
  float data[3] = {0.0f, 0.0f, 0.0f};
  bool read = false;
  if (!accelerometers_.empty()) {
    // Opened on first use and kept open across polls; UpdateGravity closes it when the gyro is
    // turned off. If opening fails, the next poll tries again.
    if (sensor_ == nullptr) sensor_ = SDL_SensorOpen(accelerometers_.front());
    read = sensor_ != nullptr && SDL_SensorGetData(sensor_, data, 3) == 0;
  }
  for (auto it = controllers_.begin(); !read && it != controllers_.end(); ++it) {
    if (SDL_GameControllerHasSensor(*it, SDL_SENSOR_ACCEL) != SDL_TRUE) continue;
    // Controller sensors start out disabled in SDL and deliver no data until they are enabled.
    SDL_GameControllerSetSensorEnabled(*it, SDL_SENSOR_ACCEL, SDL_TRUE);
    read = SDL_GameControllerGetSensorData(*it, SDL_SENSOR_ACCEL, data, 3) == 0;
  }
  if (const auto fed = FedAccelerometer::Latest(); !read && fed) {
    data[0] = fed->x;
    data[1] = fed->y;
    data[2] = fed->z;
    read = true;
  }
  if (!read) return false;
  // The sensor reports the push that holds the device up (+y at rest,
  // upright); gravity is the opposite pull, in g.
  gravity = Vector3{data[0], data[1], data[2]} * (-1.0f / SDL_STANDARD_GRAVITY);
  return true;
}

}  // namespace engine
