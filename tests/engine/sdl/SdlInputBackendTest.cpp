/*
 * Feeds synthetic SDL events through the input backend and checks what the game sees of them. A
 * test pushes events onto SDL's queue, runs frames so that the backend takes them in, and then
 * reads the input state, the calls a component received or the quit request. The queue belongs to
 * the whole process, so events left in it would leak into whatever world runs next. Screen
 * positions are expected in a 540 x 960 picture with y pointing up, whereas SDL's y points down.
 */
#include "engine/input/InputDevices.h"
#include "engine/sdl/SdlInputBackend.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application/Application.h"
#include "engine/sdl/Window.h"
#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "support/SdlEvents.h"
#include "support/TestWorld.h"

namespace {

using engine::Key;
using engine::TouchPhase;
using engine::Vector2;
using testing_support::TestWorld;

// A headless world whose input comes from SDL's event queue; the tests push
// synthetic events there, as the operating system would.
class SdlInputTest : public ::testing::Test {
 protected:
  SdlInputTest() {
    SDL_SetMainReady();
    engine_.Devices().SetBackend(std::make_unique<engine::SdlInputBackend>());
    // Flushing comes after the backend is installed, so neither an earlier test's leftovers nor
    // anything queued during set-up reaches the first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  TestWorld world_;
  // Bound to the engine inside world_, so world_ has to stay declared above it: members are
  // initialised in declaration order.
  engine::Engine& engine_ = world_.Engine();
  engine::InputState& Input() { return engine_.Input(); }

  static void Push(SDL_Event event) { testing_support::PushSdlEvent(event); }
  // Only the keycode is filled in; the scancode stays zero, so a mapping based on scancodes would
  // fail these tests.
  static void PushKey(SDL_Keycode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    Push(e);
  }
  // A windowId of 0 names no window, and the coordinates then count as screen pixels. Passing a
  // real id makes them window pixels, which have to go through the letterbox.
  static void PushMouseButton(bool down, int x, int y, Uint32 windowId = 0, Uint32 which = 0) {
    testing_support::PushMouseButton(down, x, y, windowId, which);
  }
  static void PushMouseMotion(int x, int y, Uint32 windowId = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.windowID = windowId;
    Push(e);
  }
  // x and y are fractions of the screen, 0 to 1 with y down, as SDL reports fingers. The default
  // device is an ordinary one; SDL_MOUSE_TOUCHID would mark the event as made from the mouse.
  static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  static void PushWindow(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    Push(e);
  }
  static void PushType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    Push(e);
  }
};

TEST_F(SdlInputTest, KeysMapToTheGamesKeysAndRepeatsAreNotNewPresses) {
  struct Case {
    SDL_Keycode code;
    Key key;
  };
  const Case cases[] = {{SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_LEFT, Key::Left},
                        {SDLK_RIGHT, Key::Right},   {SDLK_a, Key::A},            {SDLK_d, Key::D},
                        {SDLK_SPACE, Key::Space},   {SDLK_RETURN, Key::Return},  {SDLK_KP_ENTER, Key::Return},
                        {SDLK_p, Key::P}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.code));
    PushKey(c.code, true);
    world_.RunFrames(1);
    EXPECT_TRUE(Input().GetKeyDown(c.key));
    EXPECT_TRUE(Input().GetKey(c.key));

    PushKey(c.code, true, /*repeat=*/true);
    world_.RunFrames(1);
    EXPECT_FALSE(Input().GetKeyDown(c.key)) << "a held key's repeat is not a new press";
    EXPECT_TRUE(Input().GetKey(c.key));

    // Escape and the back key share one game key, as do the two Enter keys. Letting go here makes
    // the next code start from a key that is up, so its press counts as new.
    PushKey(c.code, false);
    world_.RunFrames(1);
    EXPECT_FALSE(Input().GetKey(c.key));
  }
  // A key without a mapping gives an empty optional, not some default key.
  EXPECT_FALSE(engine::SdlInputBackend::KeyFor(SDLK_q).has_value());
}

TEST_F(SdlInputTest, HeldArrowEasesTheAxisAndReversingSnapsThroughZero) {
  // 3 units per second at 1/60 s a frame: 0.05 a frame.
  PushKey(SDLK_RIGHT, true);
  // Ten frames of 0.05 make 0.5. The next fifteen would carry the sum to 1.25, so the second check
  // also proves that the axis stops at 1.
  world_.RunFrames(10);
  EXPECT_NEAR(Input().GetAxis("Horizontal"), 0.5f, 1e-4f);
  world_.RunFrames(15);
  EXPECT_FLOAT_EQ(Input().GetAxis("Horizontal"), 1.0f);

  // Left while right is still held: no direction, so it falls back.
  PushKey(SDLK_a, true);
  // A counts as left just like the left arrow, so the two directions cancel and the axis falls by
  // 4 * 0.05 from 1.0 to 0.8.
  world_.RunFrames(4);
  EXPECT_NEAR(Input().GetAxis("Horizontal"), 0.8f, 1e-4f);

  // Now only left: the value jumps to 0 and heads left from there.
  PushKey(SDLK_RIGHT, false);
  // Easing alone would give 0.75 here. The snap drops 0.8 to 0 first, and the same frame then
  // takes one step to -0.05.
  world_.RunFrames(1);
  EXPECT_NEAR(Input().GetAxis("Horizontal"), -0.05f, 1e-4f);

  PushKey(SDLK_a, false);
  // With nothing held, one step of 0.05 brings -0.05 back to 0, where it must stop without
  // overshooting.
  world_.RunFrames(1);
  EXPECT_NEAR(Input().GetAxis("Horizontal"), 0.0f, 1e-4f);
  EXPECT_EQ(Input().GetAxis("Vertical"), 0.0f);
}

TEST_F(SdlInputTest, MouseIsAPointerAndATouchInScreenPixelsWithYUp) {
  // y is flipped against the 960-pixel height: 960 - 200 = 760. Without a button down, motion
  // moves the pointer but creates no touch.
  PushMouseMotion(100, 200);
  world_.RunFrames(1);
  EXPECT_EQ(Input().pointerPosition, (Vector2{100.0f, 760.0f})) << "hovering moves the pointer";
  EXPECT_EQ(Input().TouchCount(), 0);

  PushMouseButton(true, 100, 200);
  world_.RunFrames(1);
  EXPECT_TRUE(Input().pointerDown);
  EXPECT_TRUE(Input().pointerHeld);
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input().GetTouch(0).position, (Vector2{100.0f, 760.0f}));

  // A frame without events still updates the touch: Began lasts one frame, then the contact turns
  // Stationary while the button stays down.
  world_.RunFrames(1);
  EXPECT_FALSE(Input().pointerDown);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Stationary);

  PushMouseMotion(300, 960);
  world_.RunFrames(1);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input().pointerPosition, (Vector2{300.0f, 0.0f}));

  // The ended touch stays listed for the frame of the release, so that game code can see its Ended
  // phase, and is gone one frame later.
  PushMouseButton(false, 300, 960);
  world_.RunFrames(1);
  EXPECT_TRUE(Input().pointerUp);
  EXPECT_FALSE(Input().pointerHeld);
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Ended);

  world_.RunFrames(1);
  EXPECT_EQ(Input().TouchCount(), 0);
  EXPECT_FALSE(Input().pointerUp);
}

// Both events arrive in one batch. The release has to be held back until the next frame, or code
// that looks once per frame would miss either the Began or the Ended phase.
TEST_F(SdlInputTest, AClickBetweenTwoFramesIsReportedOverTwoFrames) {
  PushMouseButton(true, 50, 50);
  PushMouseButton(false, 50, 50);
  world_.RunFrames(1);
  EXPECT_TRUE(Input().pointerDown);
  EXPECT_FALSE(Input().pointerUp);
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Began);

  world_.RunFrames(1);
  EXPECT_FALSE(Input().pointerDown);
  EXPECT_TRUE(Input().pointerUp);
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Ended);

  world_.RunFrames(1);
  EXPECT_EQ(Input().TouchCount(), 0);
}

TEST_F(SdlInputTest, FingersAreTouchesTheFirstIsThePointerAndIdsAreReused) {
  PushFinger(SDL_FINGERDOWN, 41, 0.25f, 0.5f);
  world_.RunFrames(1);
  // SDL's finger ids 41 and 42 become 0 and 1. The position is 0.75 * 540 = 405 across and (1 -
  // 0.25) * 960 = 720 up.
  PushFinger(SDL_FINGERDOWN, 42, 0.75f, 0.25f);
  world_.RunFrames(1);
  ASSERT_EQ(Input().TouchCount(), 2);
  EXPECT_EQ(Input().GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input().GetTouch(0).position, (Vector2{135.0f, 480.0f}));
  EXPECT_EQ(Input().GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input().GetTouch(1).position, (Vector2{405.0f, 720.0f}));
  EXPECT_EQ(Input().pointerPosition, (Vector2{135.0f, 480.0f})) << "the pointer follows the first finger";

  PushFinger(SDL_FINGERUP, 41, 0.25f, 0.5f);
  world_.RunFrames(1);
  EXPECT_TRUE(Input().pointerUp);
  // The lifted finger is still listed as ended in the frame before this one; only now does the
  // remaining finger move to index 0, keeping its id 1.
  world_.RunFrames(1);
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).fingerId, 1);
  EXPECT_FALSE(Input().pointerHeld) << "the second finger does not take over the pointer";

  // Id 0 is free again and goes to the new finger, yet that finger is listed second: the order
  // follows arrival, not id. With no other finger acting as pointer, it becomes the pointer too.
  PushFinger(SDL_FINGERDOWN, 43, 0.5f, 0.5f);
  world_.RunFrames(1);
  ASSERT_EQ(Input().TouchCount(), 2);
  EXPECT_EQ(Input().GetTouch(1).fingerId, 0) << "a new finger takes the lowest free id";
  EXPECT_TRUE(Input().pointerDown);
}

// SDL can report a finger a second time as a mouse event and a mouse press a second time as a
// finger, marking such copies with these special ids. Taking them in would turn one contact into
// two.
TEST_F(SdlInputTest, MouseCopiesOfTouchesAndTouchCopiesOfTheMouseAreIgnored) {
  PushMouseButton(true, 10, 10, 0, SDL_TOUCH_MOUSEID);
  PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
  world_.RunFrames(1);
  EXPECT_EQ(Input().TouchCount(), 0);
  EXPECT_FALSE(Input().pointerDown);
}

// Counts the application calls the engine passes on.
class AppEvents : public engine::Component {
 public:
  // Kept in order of arrival, so that a test can check the sequence as well as spot a repeated
  // call.
  std::vector<std::string> calls;
  void OnApplicationFocus(bool focus) override { calls.push_back(focus ? "focus" : "blur"); }
  void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
};

TEST_F(SdlInputTest, WindowAndApplicationEventsReachTheGameOnce) {
  // Different events can report the same change: a repeated focus gain, minimising and entering
  // the background, returning to the foreground and being restored. Each such pair must yield one
  // call, so seven events become four calls, in order, even within a single frame.
  auto& events = engine_.CreateEntity("Events").AddComponent<AppEvents>();
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  PushType(SDL_APP_WILLENTERBACKGROUND);
  PushType(SDL_APP_DIDENTERFOREGROUND);
  PushWindow(SDL_WINDOWEVENT_RESTORED);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  world_.RunFrames(1);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"focus", "pause", "resume", "blur"}));
  EXPECT_FALSE(engine_.App().QuitRequested());
}

// No key-up or button-up is pushed after the focus loss, just as a real one may go to another
// window. The backend has to release everything itself, and the pointer must end with a normal
// pointerUp so that game code sees the contact finish.
TEST_F(SdlInputTest, LosingFocusLetsGoOfKeysAndContacts) {
  PushKey(SDLK_RIGHT, true);
  PushMouseButton(true, 20, 20);
  world_.RunFrames(2);
  ASSERT_TRUE(Input().GetKey(Key::Right));
  ASSERT_TRUE(Input().pointerHeld);

  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  world_.RunFrames(1);
  EXPECT_FALSE(Input().GetKey(Key::Right));
  EXPECT_TRUE(Input().pointerUp);
  EXPECT_FALSE(Input().pointerHeld);
}

TEST_F(SdlInputTest, LeavingTheGamePressesThePauseKeyForThatFrameAfterTheNotification) {
  struct Case {
    const char* what;
    SDL_WindowEventID event;
    const char* call;  // what the game heard first
  };
  const Case cases[] = {
      {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, "blur"},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, "pause"},
      {"hidden (a page out of view)", SDL_WINDOWEVENT_HIDDEN, "pause"},
  };
  for (const Case& c : cases) {
    // A new world per case starts with no focus or pause history. The fixture's own world must not
    // run frames here, since it would take events from the same queue.
    TestWorld world;
    world.Engine().Devices().SetBackend(std::make_unique<engine::SdlInputBackend>());
    auto& events = world.Engine().CreateEntity("Events").AddComponent<AppEvents>();
    // Focus has to be gained first, otherwise losing it would be no change. It also puts "focus"
    // at index 0 of the calls, which is why the call for leaving is looked up at index 1.
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    world.RunFrames(1);
    EXPECT_FALSE(world.Engine().Input().GetKeyDown(Key::P)) << c.what;

    PushWindow(c.event);
    world.RunFrames(1);
    // The press is made up by the backend: it shows as down for one frame without the key being
    // held, so no release has to follow.
    EXPECT_TRUE(world.Engine().Input().GetKeyDown(Key::P)) << c.what;
    EXPECT_FALSE(world.Engine().Input().GetKey(Key::P)) << c.what << ": pressed, never held";
    ASSERT_GE(events.calls.size(), 2u) << c.what;
    EXPECT_EQ(events.calls[1], c.call) << c.what;
    world.RunFrames(1);
    EXPECT_FALSE(world.Engine().Input().GetKeyDown(Key::P)) << c.what << ": one frame only";

    // The three return events are pushed whichever way the game was left, so some of them report
    // no change; none may press the key.
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_SHOWN);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    world.RunFrames(1);
    EXPECT_FALSE(world.Engine().Input().GetKeyDown(Key::P)) << c.what << ": coming back presses nothing";
  }
}

TEST_F(SdlInputTest, ClosingTheWindowOrQuittingEndsTheGame) {
  for (Uint32 type : {Uint32{SDL_QUIT}, Uint32{SDL_WINDOWEVENT}, Uint32{SDL_APP_TERMINATING}}) {
    // A separate world for each way of ending, so that one case's quit request cannot satisfy the
    // next.
    TestWorld world;
    world.Engine().Devices().SetBackend(std::make_unique<engine::SdlInputBackend>());
    // SDL_WINDOWEVENT alone does not say what happened to the window; the close id inside it does.
    if (type == SDL_WINDOWEVENT) PushWindow(SDL_WINDOWEVENT_CLOSE);
    else PushType(type);
    world.RunFrames(1);
    EXPECT_TRUE(world.Engine().App().QuitRequested()) << type;
  }
}

TEST(SdlInputStick, TheLeftStickHasADeadZoneAndReachesFullDeflection) {
  struct Case {
    Sint16 raw;
    float expected;
  };
  // The values fit a dead zone of 0.2 with the rest stretched to full range: 19660 is 0.6 of full
  // scale, and (0.6 - 0.2) / 0.8 = 0.5. -6000 is about 0.18 and gives 0. Both ends must reach 1 in
  // size although the negative side has one more step.
  const Case cases[] = {{0, 0.0f},      {3000, 0.0f},   {-6000, 0.0f},   {32767, 1.0f},
                        {-32768, -1.0f}, {19660, 0.5f}, {-19660, -0.5f}};
  for (const Case& c : cases) EXPECT_NEAR(engine::SdlInputBackend::StickValue(c.raw), c.expected, 1e-3f) << c.raw;
}

// A window on SDL's dummy driver, twice as wide as the game's screen: the
// picture sits in the middle with a bar on either side.
TEST_F(SdlInputTest, WindowPixelsMapToTheLetterboxedScreen) {
  engine::WindowSettings settings;
  settings.logicalWidth = 540;
  settings.logicalHeight = 960;
  settings.windowWidth = 1080;
  settings.windowHeight = 960;
  auto opened = engine::Window::Open(settings);
  ASSERT_TRUE(opened.window) << opened.error;
  const Uint32 id = SDL_GetWindowID(opened.window->Handle());
  // Opening a window can queue window events of its own; they are dropped so that only the pushed
  // clicks reach the input.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  struct Case {
    int windowX, windowY;
    Vector2 expected;
  };
  // At scale 1 the bars are (1080 - 540) / 2 = 270 pixels wide. Window x 324 becomes 324 - 270 =
  // 54, and y 96 becomes 960 - 96 = 864. On the bars the result is clamped: 10 - 270 gives 0, and
  // 1075 - 270 = 805 gives 540.
  const Case cases[] = {
      {270 + 54, 96, {54.0f, 864.0f}},  // inside the picture
      {540, 480, {270.0f, 480.0f}},     // the centre
      {10, 100, {0.0f, 860.0f}},        // on the left bar: the screen's edge
      {1075, 100, {540.0f, 860.0f}},    // on the right bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowX) + "," + std::to_string(c.windowY));
    PushMouseButton(true, c.windowX, c.windowY, id);
    world_.RunFrames(1);
    ASSERT_EQ(Input().TouchCount(), 1);
    EXPECT_NEAR(Input().GetTouch(0).position.x, c.expected.x, 1.0f);
    EXPECT_NEAR(Input().GetTouch(0).position.y, c.expected.y, 1.0f);
    PushMouseButton(false, c.windowX, c.windowY, id);
    // One frame reports the touch as ended and a second removes it, so the next case again finds
    // exactly one touch.
    world_.RunFrames(2);
  }
}

}  // namespace
