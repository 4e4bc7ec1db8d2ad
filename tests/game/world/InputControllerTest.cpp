/*
 * Feeds touches, gravity and axis values to an InputController and checks the steering value it
 * reports, from -1 for full left to 1 for full right. Input reaches the controller when a frame
 * runs, so the helpers set input, run one frame and then read InputValue. The mode lives in
 * Settings and the controller registers as a singleton; both are global, so the fixture resets
 * them before and after each test. A derived fixture reads input through TapeInput to check values
 * for exact equality.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputDevices.h"
#include "engine/input/InputState.h"
#include "engine/input/TapeInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/profile/Settings.h"
#include "game/world/InputController.h"
#include "support/TestWorld.h"
#include "toolkit/Singletons.h"

namespace {
using dropshaft::InputController;
using dropshaft::InputMode;
using dropshaft::Settings;
using dropshaft::TiltSensivity;
using testing_support::TestWorld;

class InputControllerTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the store, then the prefs scope over it, then the
  // world. The width is a parameter so that a derived fixture can choose an odd one.
  explicit InputControllerTest(int screenWidth = 1080)
      : prefs(store), world(TestWorld::Options{.screenWidth = screenWidth, .screenHeight = 1920}) {
    // A controller left registered by an earlier test would make the next one give way, as the
    // scene test below shows.
    Velmora::Singletons::Clear();
    Settings::Forget();
    listener = Settings::inputModeChanged.AddListener([this] { ++modeEvents; });
  }
  ~InputControllerTest() override {
    // The listener captures this, so it has to go before the fixture does.
    Settings::inputModeChanged.RemoveListener(listener);
    Settings::Forget();
    Velmora::Singletons::Clear();
  }

  // A controller on a device with a gravity sensor, in the given mode.
  InputController& Make(InputMode mode, bool gyro = true) {
    // Mode and sensor are set before the controller's first frame, because starting in tilt mode
    // without a sensor replaces the mode. Setting the mode here can raise the event, so the count
    // is zeroed at the end.
    Settings::SetInputMode(mode);
    world.Input().SetGyroscope(gyro);
    auto& c = world.Engine().CreateEntity("Input").AddComponent<InputController>();
    world.RunFrames(1);
    modeEvents = 0;
    return c;
  }
  float TouchAt(InputController& c, float x) {
    world.Input().Touch({x, 300});
    world.RunFrames(1);
    return c.InputValue();
  }
  float TiltTo(InputController& c, float gx) {
    world.Input().SetGyroscope(true, {gx, -0.9f, 0});
    world.RunFrames(1);
    return c.InputValue();
  }

  engine::PrefsStore store;
  engine::ScopedPlayerPrefs prefs;
  TestWorld world;
  int listener = 0;
  int modeEvents = 0;
};

TEST_F(InputControllerTest, TouchSteersInProportionToTheDistanceFromTheCentreLine) {
  InputController& c = Make(InputMode::TAP_N_HOLD);
  // W = 1080: centre line H = 540, full deflection M = 216 pixels from each edge.
  const struct {
    // Between the centre and full deflection lie 540 - 216 = 324 pixels: x = 378 gives (378 - 540)
    // / 324 = -0.5, while x = 100 would give -1.36 and is clamped to -1.
    float x, value;
  } cases[] = {{0, -1},   {100, -1}, {216, -1}, {378, -0.5f}, {539, -1.0f / 324}, {540, 0},
               {702, 0.5f}, {864, 1}, {900, 1},  {1079, 1}};
  for (const auto& k : cases) EXPECT_NEAR(TouchAt(c, k.x), k.value, 1e-6f) << "x = " << k.x;

  world.Input().Release();
  world.RunFrames(1);
  EXPECT_EQ(c.InputValue(), 1.0f) << "the frame of the release still shows the finger, as it ends";
  world.RunFrames(1);
  EXPECT_EQ(c.InputValue(), 0.0f) << "no touch is no steering, not the last value";
}

TEST_F(InputControllerTest, OnlyTheFirstTouchOfTheFrameSteers) {
  InputController& c = Make(InputMode::TAP_N_HOLD);
  world.RunFrames(1);
  // Touches come in the order the fingers went down.
  world.Input().Touch({100, 300}, 0);
  world.Input().Touch({900, 300}, 1);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(c.InputValue(), -1.0f);
  // With finger 0 gone, finger 1 at x = 900 is the first touch. Finger 0 then comes back behind
  // it, so the value is 1 although the lower finger number is at x = 100.
  world.Input().Release(0);
  world.RunFrames(1);  // finger 0 ends
  world.RunFrames(1);  // and is gone
  world.Input().Touch({100, 300}, 0);
  world.RunFrames(1);
  EXPECT_EQ(world.Engine().Input().TouchCount(), 2);
  EXPECT_FLOAT_EQ(c.InputValue(), 1.0f);
}

class OddWidth : public InputControllerTest {
 protected:
  OddWidth() : InputControllerTest(1081) {}
};

TEST_F(OddWidth, TheCentreLineIsTruncated) {
  InputController& c = Make(InputMode::TAP_N_HOLD);
  // H = 540 (not 540.5), M = round(216.2) = 216: right half [540, 865].
  EXPECT_EQ(TouchAt(c, 540), 0.0f);
  // The halves differ by a pixel: 865 - 540 = 325 on the right, so 702.5 gives 162.5 / 325, while
  // the left keeps 324, so 378 gives -162 / 324.
  EXPECT_FLOAT_EQ(TouchAt(c, 702.5f), 0.5f);
  EXPECT_FLOAT_EQ(TouchAt(c, 865), 1.0f);
  EXPECT_FLOAT_EQ(TouchAt(c, 378), -0.5f);
}

TEST_F(InputControllerTest, TiltDividesGravityByTheRangeInForce) {
  InputController& c = Make(InputMode::TILT);
  EXPECT_FLOAT_EQ(c.TiltSensitivity(), 0.3f) << "the medium range until the first SetTiltSensitivity";
  EXPECT_FLOAT_EQ(TiltTo(c, 0.15f), 0.5f);
  EXPECT_FLOAT_EQ(TiltTo(c, -0.45f), -1.0f);
  EXPECT_FLOAT_EQ(TiltTo(c, 0.3f), 1.0f);
  EXPECT_FLOAT_EQ(TiltTo(c, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(TiltTo(c, 0.0f), 0.0f);

  // Values outside the enum, 7 and -1, give the medium range.
  const struct {
    TiltSensivity setting;
    float range;
  } ranges[] = {{TiltSensivity::LOW, 0.35f},
                {TiltSensivity::HIGH, 0.25f},
                {TiltSensivity::MEDIUM, 0.3f},
                {static_cast<TiltSensivity>(7), 0.3f},
                {static_cast<TiltSensivity>(-1), 0.3f}};
  for (const auto& r : ranges) {
    c.SetTiltSensitivity(r.setting);
    EXPECT_FLOAT_EQ(c.TiltSensitivity(), r.range) << static_cast<int>(r.setting);
    EXPECT_FLOAT_EQ(TiltTo(c, r.range / 2), 0.5f) << static_cast<int>(r.setting);
  }
  EXPECT_EQ(Settings::GetTiltSensivity(), TiltSensivity::MEDIUM) << "the caller stores the setting, not this";
}

// The worked values hold exactly as the game reads its input: through the
// tape's grid, which every run is recorded on.
class OnTheGameGrid : public InputControllerTest {
 protected:
  OnTheGameGrid() {
    auto script = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before the move; TapeInput then owns the script, and live is valid
    // as long as that backend is.
    live = script.get();
    // The world's own script goes; every input below is the grid's.
    world.Engine().Devices().SetBackend(std::make_unique<engine::TapeInput>(std::move(script)));
  }
  // Takes the place of Make, which sets the gyroscope through world.Input(), a script that no
  // longer feeds the engine here.
  InputController& MakeOnGrid(InputMode mode) {
    Settings::SetInputMode(mode);
    live->SetGyroscope(true);
    auto& c = world.Engine().CreateEntity("Input").AddComponent<InputController>();
    world.RunFrames(1);
    return c;
  }
  float Read(InputController& c) {
    world.RunFrames(1);
    return c.InputValue();
  }
  engine::ScriptedInput* live = nullptr;
};

TEST_F(OnTheGameGrid, TouchWorkedValuesHoldExactly) {
  InputController& c = MakeOnGrid(InputMode::TAP_N_HOLD);
  const struct {
    float x, value;
  } cases[] = {{100, -1}, {378, -0.5f}, {540, 0}, {702, 0.5f}, {900, 1}};
  for (const auto& k : cases) {
    live->Touch({k.x, 300});
    EXPECT_EQ(Read(c), k.value) << "x = " << k.x;
  }
  // Just left of the centre line is the left half, however close.
  live->Touch({539.9f, 300});
  EXPECT_LT(Read(c), 0.0f);
  EXPECT_EQ(world.Engine().Input().GetTouch(0).position.x, 539.9f);
}

TEST_F(OnTheGameGrid, TiltWorkedValuesHoldExactly) {
  InputController& c = MakeOnGrid(InputMode::TILT);
  c.SetTiltSensitivity(TiltSensivity::MEDIUM);
  const struct {
    float gx, value;
  } cases[] = {{0.15f, 0.5f}, {-0.45f, -1}, {0.3f, 1}, {-0.3f, -1}, {0.0f, 0}, {-0.15f, -0.5f}};
  for (const auto& k : cases) {
    live->SetGyroscope(true, {k.gx, -0.9f, 0});
    EXPECT_EQ(Read(c), k.value) << "g.x = " << k.gx;
  }
  for (const auto& [setting, range] : {std::pair{TiltSensivity::LOW, 0.35f}, {TiltSensivity::HIGH, 0.25f}}) {
    c.SetTiltSensitivity(setting);
    live->SetGyroscope(true, {range, -0.9f, 0});
    EXPECT_EQ(Read(c), 1.0f) << "a tilt of the whole range, " << range;
  }
}

TEST_F(InputControllerTest, BeforeAnySensitivityCallTheScenesMediumRangeCounts) {
  Settings::SetInputMode(InputMode::TILT);
  world.Input().SetGyroscope(true, {0.25f, -0.9f, 0});
  auto& c = world.Engine().CreateEntity("Input").AddComponent<InputController>();
  // Written before the first frame, so the controller starts with it: 0.25 / 0.5 = 0.5, where a
  // range of 0.3 would give 0.83.
  c.mediumTiltSensitivity = 0.5f;
  world.RunFrames(2);
  EXPECT_FLOAT_EQ(c.InputValue(), 0.5f);
}

TEST_F(InputControllerTest, TheEditorSteersWithTheHorizontalAxisInEveryMode) {
  world.Engine().App().SetIsEditor(true);
  InputController& c = Make(InputMode::TAP_N_HOLD);
  world.Input().SetAxis(-0.7f);
  // A touch at 1000 would steer to 1, and so would the tilt of 0.3 below, so -0.7 can only come
  // from the axis.
  EXPECT_FLOAT_EQ(TouchAt(c, 1000), -0.7f);
  c.SetInputMode(InputMode::TILT);
  EXPECT_FLOAT_EQ(TiltTo(c, 0.3f), -0.7f);
}

TEST_F(InputControllerTest, StoredTiltWithoutAGravitySensorBecomesTapAndHold) {
  Settings::SetInputMode(InputMode::TILT);
  world.Input().SetGyroscope(false);
  // Drops any event raised by the setup, so that the one counted below is the controller's own
  // change.
  modeEvents = 0;
  auto& c = world.Engine().CreateEntity("Input").AddComponent<InputController>();
  world.RunFrames(1);
  EXPECT_FALSE(c.IsTiltModeSupported());
  EXPECT_EQ(c.GetInputMode(), InputMode::TAP_N_HOLD);
  EXPECT_EQ(modeEvents, 1);
  Settings::Forget();
  EXPECT_EQ(Settings::GetInputMode(), InputMode::TAP_N_HOLD) << "the replacement is stored";
  EXPECT_TRUE(world.Engine().Input().Gyro().enabled);
  EXPECT_FLOAT_EQ(world.Engine().Input().Gyro().updateInterval, 0.01f);
}

TEST_F(InputControllerTest, WithASensorTheStoredTiltStays) {
  InputController& c = Make(InputMode::TILT);
  EXPECT_TRUE(c.IsTiltModeSupported());
  EXPECT_EQ(c.GetInputMode(), InputMode::TILT);
  world.RunFrames(2);
  EXPECT_EQ(modeEvents, 0);
}

TEST_F(InputControllerTest, ASwitchedModeIsStoredAtOnceAndSteersFromTheNextFrame) {
  InputController& c = Make(InputMode::TILT);
  world.Input().SetGyroscope(true, {-0.3f, -0.9f, 0});
  // The touch alone would steer to 1 and the tilt alone to -1, so the sign tells which source is
  // in use.
  world.Input().Touch({900, 300});
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(c.InputValue(), -1.0f);
  c.SetInputMode(InputMode::TAP_N_HOLD);
  EXPECT_EQ(Settings::GetInputMode(), InputMode::TAP_N_HOLD);
  EXPECT_EQ(modeEvents, 1);
  EXPECT_FLOAT_EQ(c.InputValue(), -1.0f);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(c.InputValue(), 1.0f);
}

TEST_F(InputControllerTest, TheFirstControllerOutlivesSceneLoadsAndLaterOnesGiveWay) {
  world.Input().SetGyroscope(true);
  world.Engine().RegisterScene(0, [](engine::Engine& e) { e.CreateEntity("Input").AddComponent<InputController>(); });
  world.Engine().BootScene(0);
  world.RunFrames(1);
  auto* first = Velmora::Singletons::Get<InputController>();
  ASSERT_NE(first, nullptr);
  // The high range differs from the 0.3 a new controller starts with, so the check at the end
  // shows that the state survived too.
  first->SetTiltSensitivity(TiltSensivity::HIGH);
  first->SetInputMode(InputMode::TAP_N_HOLD);

  // Loading the scene again runs its setup and creates a second controller, which has to be gone
  // two frames later.
  world.Engine().LoadScene(0);
  world.RunFrames(2);
  const auto alive = world.Engine().FindObjectsOfType<InputController>();
  ASSERT_EQ(alive.size(), 1u);
  EXPECT_EQ(alive[0], first);
  EXPECT_EQ(Velmora::Singletons::Get<InputController>(), first);
  EXPECT_FLOAT_EQ(first->TiltSensitivity(), 0.25f);
  EXPECT_EQ(first->GetInputMode(), InputMode::TAP_N_HOLD);
}

}  // namespace
