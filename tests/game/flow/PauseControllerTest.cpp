/*
 * Checks how pausing stops and restarts the game's time, using a small pause panel made for the
 * test. A press raises a trigger, the panel's clips write the controller's time scale field, and
 * the controller copies that field to the engine each frame. A probe on scaled time then shows
 * whether physics and routines really stand still. The state names and triggers of the panel must
 * match those the controller uses, and a press needs a frame before the animator has moved on. The
 * last test covers the expiry of the in-game play button with an animator of its own.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "FlowTestKit.h"
#include "game/flow/InGamePlayButton.h"
#include "game/flow/PauseController.h"

namespace {
using dropshaft::PauseController;
using engine::LogLevel;
using flow_test::FlowEnvironment;

// Counts physics steps and the ticks of a routine on scaled time.
class TimeProbe : public engine::Component {
 public:
  int steps = 0;
  int ticks = 0;
  void Start() override { StartRoutine(Tick()); }
  void FixedUpdate() override { ++steps; }

 private:
  engine::Routine Tick() {
    for (;;) {
      // This wait counts scaled time, so at a time scale of 0 it does not run out and the tick
      // count freezes. The physics steps are counted apart because they are driven separately from
      // routines.
      co_await engine::WaitSeconds{0.05f};
      ++ticks;
    }
  }
};

// The pause panel as a scene would make it: the time scale eased to 0 while
// the panel comes in and back to 1 while it goes, on unscaled time.
std::shared_ptr<const engine::AnimatorController> PausePanel(engine::Ref<PauseController> pause) {
  // The clips write to the controller's field and not to the engine's time scale, leaving the
  // controller as the one that applies it. The reference is checked at every write because the
  // controller may be gone while the animator still plays.
  auto timeScale = [pause](float v) {
    if (PauseController* p = pause.Get()) p->timeScale = v;
  };
  engine::AnimatorController c;
  c.AddState("Hidden", engine::AnimationClip{}.Hold(timeScale, 1.0f))
      .AddState("PauseShow", engine::AnimationClip{.duration = 0.2f}.Track(timeScale, {{0, 1}, {0.2f, 0}}))
      .AddState("PauseVisible", engine::AnimationClip{}.Hold(timeScale, 0.0f))
      .AddState("PauseHide", engine::AnimationClip{.duration = 0.2f}.Track(timeScale, {{0, 0}, {0.2f, 1}}));
  // Show is taken up in Hidden alone and Hide in PauseVisible alone. A trigger raised in another
  // state finds no transition here and stays pending.
  c.OnTrigger("Hidden", "Show", "PauseShow")
      .OnEnd("PauseShow", "PauseVisible")
      .OnTrigger("PauseVisible", "Hide", "PauseHide")
      .OnEnd("PauseHide", "Hidden");
  return flow_test::Share(std::move(c));
}

class PauseControllerTest : public ::testing::Test {
 protected:
  PauseControllerTest() {
    engine::Engine& e = env.Engine();
    pause = &e.CreateEntity("Pause").AddComponent<PauseController>();
    pause->pauseButton = &flow_test::MakeButton(e, "PauseButton");
    pause->unpauseButton = &flow_test::MakeButton(e, "UnpauseButton");
    // The panel must run on unscaled time. It brings the time scale to 0 itself, and on scaled
    // time it would then stand still and could not play the clip that brings the scale back to 1.
    animator = &flow_test::MakeAnimator(e, "PausePanel", PausePanel(pause), engine::AnimatorUpdateMode::UnscaledTime);
    pause->pauseAnimator = animator;
    probe = &e.CreateEntity("Probe").AddComponent<TimeProbe>();
    // One frame lets the components start, so the controller has registered itself and listens to
    // its buttons before a test presses them.
    env.Frame();
  }
  void PressPause() { pause->pauseButton->OnPointerClick(); }
  void PressUnpause() { pause->unpauseButton->OnPointerClick(); }
  bool RunUntilState(const char* state) {
    return env.world.RunUntil([&] { return animator->IsInState(state); }, 200);
  }

  FlowEnvironment env;
  PauseController* pause;
  engine::Animator* animator;
  TimeProbe* probe;
};

TEST_F(PauseControllerTest, RegistersAndCopiesItsTimeScaleEveryFrame) {
  EXPECT_EQ(Velmora::Singletons::Get<PauseController>(), pause);
  animator->SetEnabled(false);  // the panel's hidden state would hold the field at 1
  pause->timeScale = 0.25f;
  env.Frame();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.25f);
  engine::Time::SetTimeScale(1.0f);  // anything else that writes it is overwritten next frame
  env.Frame();
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.25f);
}

TEST_F(PauseControllerTest, ThePanelStopsPhysicsAndScaledRoutinesAndResumesThem) {
  env.Frame(10);
  ASSERT_GT(probe->steps, 0);
  ASSERT_GT(probe->ticks, 0);

  PressPause();
  ASSERT_TRUE(RunUntilState("PauseVisible"));
  // The state changes first and the controller copies the field in an update of its own, so one
  // more frame makes sure the engine's scale has reached 0 before the counts are taken.
  env.Frame();
  EXPECT_TRUE(pause->IsPaused());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
  const int steps = probe->steps, ticks = probe->ticks;
  env.Frame(60);
  EXPECT_EQ(probe->steps, steps) << "no physics steps while paused";
  EXPECT_EQ(probe->ticks, ticks) << "routines on scaled time stand still";

  PressUnpause();
  // The press sets the trigger, and this frame lets the animator enter PauseHide. The controller
  // counts as unpausing from then on.
  env.Frame();
  EXPECT_TRUE(pause->UnPausing());
  EXPECT_TRUE(pause->IsPaused()) << "going away still counts as paused";
  ASSERT_TRUE(RunUntilState("Hidden"));
  // Time is back at its normal pace, and thirty frames leave the routine enough of it to finish
  // the wait it was in and count again.
  env.Frame(30);
  EXPECT_FALSE(pause->IsPaused());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_GT(probe->steps, steps);
  EXPECT_GT(probe->ticks, ticks);
}

TEST_F(PauseControllerTest, RepeatedPressesFireNothingWhileThePanelMovesButAlwaysLog) {
  PressPause();
  EXPECT_TRUE(animator->IsTriggerSet("Show"));
  env.Frame();
  ASSERT_TRUE(pause->Pausing());
  PressPause();
  EXPECT_FALSE(animator->IsTriggerSet("Show")) << "no second Show while coming in";
  EXPECT_EQ(env.world.Log().Count(LogLevel::Info, "Pausing"), 2u);

  ASSERT_TRUE(RunUntilState("PauseVisible"));
  PressPause();
  EXPECT_TRUE(animator->IsTriggerSet("Show")) << "fully shown: the graph decides";
  // Clears the trigger the last press left behind. The panel is about to go back to Hidden, where
  // a pending Show would bring it up again.
  animator->ResetTrigger("Show");

  PressUnpause();
  env.Frame();
  ASSERT_TRUE(pause->UnPausing());
  PressUnpause();
  EXPECT_FALSE(animator->IsTriggerSet("Hide")) << "no second Hide while going away";
  // Three pause presses were made: one while hidden, one while the panel came in and one when it
  // was fully shown. Each logs a line even if it fires no trigger, and the two resume presses add
  // none of this text.
  EXPECT_EQ(env.world.Log().Count(LogLevel::Info, "Pausing"), 3u);
}

TEST_F(PauseControllerTest, ASwitchedOffPauseButtonStaysVisibleAndIgnoresClicks) {
  // This disables the button component and leaves its entity active, so the button is still drawn
  // but a click does nothing, not even a log line. SetPauseButtonActive below switches the entity
  // itself.
  pause->pauseButton->SetEnabled(false);
  PressPause();
  env.Frame(5);
  EXPECT_FALSE(pause->IsPaused());
  EXPECT_EQ(env.world.Log().Count(LogLevel::Info, "Pausing"), 0u);
  EXPECT_TRUE(pause->pauseButton->GetEntity().ActiveInHierarchy());

  pause->SetPauseButtonActive(false);
  EXPECT_FALSE(pause->pauseButton->GetEntity().ActiveSelf());
  pause->SetPauseButtonActive(true);
  EXPECT_TRUE(pause->pauseButton->GetEntity().ActiveSelf());
}

TEST_F(PauseControllerTest, ThePauseKeyPausesAsTheButtonDoesButNeverResumes) {
  env.world.Input().PressKey(engine::Key::P);
  env.Frame();
  EXPECT_EQ(env.world.Log().Count(LogLevel::Info, "Pausing"), 1u);
  ASSERT_TRUE(RunUntilState("PauseVisible"));

  env.world.Input().PressKey(engine::Key::P);  // leaving again while paused
  env.Frame(30);
  EXPECT_TRUE(animator->IsInState("PauseVisible")) << "a second press keeps the panel up";
  // The key differs from the button here: a button press on a fully shown panel is logged and
  // raises Show, while the key is dropped before either happens.
  EXPECT_EQ(env.world.Log().Count(LogLevel::Info, "Pausing"), 1u);
}

TEST_F(PauseControllerTest, ThePauseKeyDoesNothingWhileThePauseButtonCannotBePressed) {
  pause->pauseButton->SetEnabled(false);  // the continue offer is up
  env.world.Input().PressKey(engine::Key::P);
  env.Frame(5);
  // The second half turns the case round: the component is enabled but its entity is inactive.
  // Either condition alone must be enough to block the key.
  pause->pauseButton->SetEnabled(true);
  pause->SetPauseButtonActive(false);
  env.world.Input().PressKey(engine::Key::P);
  env.Frame(5);
  EXPECT_FALSE(pause->IsPaused());
  EXPECT_EQ(env.world.Log().Count(LogLevel::Info, "Pausing"), 0u);
}

TEST(InGamePlayButtonTest, FiresTheExpiryOnceTheAnimatorIsIdle) {
  FlowEnvironment env;
  engine::AnimatorController c;
  c.AddState("Intro", engine::AnimationClip{.duration = 0.1f}).AddState("Idle").AddState("Expiring");
  c.OnEnd("Intro", "Idle").OnTrigger("Idle", "ContinueBtnExpire", "Expiring");
  auto& animator = flow_test::MakeAnimator(env.Engine(), "PlayButton", flow_test::Share(std::move(c)));
  auto& button = animator.GetEntity().AddComponent<dropshaft::InGamePlayButton>();
  button.animator = &animator;

  // Called during the intro, when Idle has not been reached. The request is held and fires once
  // the animator gets there; a trigger set at once would show nothing about the waiting.
  button.ContinueButtonExpire();
  env.Frame(3);
  EXPECT_TRUE(animator.IsInState("Intro")) << "waits while the animation is not idle";
  ASSERT_TRUE(env.world.RunUntil([&] { return animator.IsInState("Expiring"); }, 30));

  // Started while idle: fires in the same frame.
  animator.Play("Idle");
  // No frame runs between this call and the check, so the trigger must be set within the call
  // itself when the animator is already idle.
  button.ContinueButtonExpire();
  EXPECT_TRUE(animator.IsTriggerSet("ContinueBtnExpire"));
}

}  // namespace
