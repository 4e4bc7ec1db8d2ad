/*
 * Drives animators through their states and checks the state, the state's time and the track
 * values that result. A test builds a controller, hands it to an animator through MakeAnimator,
 * sets triggers and moves time on. It does so with world.RunFrames, where the AnimationSystem
 * advances the animators in the animation phase, or by calling Advance itself for steps that are
 * not whole frames. Track setters write into variables of the test, so these must outlive the last
 * frame run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"

namespace {
using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::LogLevel;
using testing_support::TestWorld;

// Frames of 1/16 s: exact in binary, and below the engine's delta cap.
constexpr float kFrame = 0.0625f;

// A widget-like panel: hidden, shown through a fade in, hidden again through
// a fade out, moving `alpha`.
std::shared_ptr<AnimatorController> PanelController(float* alpha) {
  // The clips keep copies of this setter, and with it the bare pointer, so the float must live as
  // long as the controller is played.
  auto set = [alpha](float v) { *alpha = v; };
  auto c = std::make_shared<AnimatorController>();
  // Each fade lasts 0.25 s, which is four frames. The two states between them have zero length and
  // rest, since only a trigger leads out of them.
  c->AddState("Hidden", AnimationClip{}.Hold(set, 0.0f))
      .AddState("Showing", AnimationClip{.duration = 0.25f}.Track(set, {{0.0f, 0.0f}, {0.25f, 1.0f}}))
      .AddState("Visible", AnimationClip{}.Hold(set, 1.0f))
      .AddState("Hiding", AnimationClip{.duration = 0.25f}.Track(set, {{0.0f, 1.0f}, {0.25f, 0.0f}}))
      .OnTrigger("Hidden", "Show", "Showing")
      .OnEnd("Showing", "Visible")
      .OnTrigger("Visible", "Hide", "Hiding")
      .OnEnd("Hiding", "Hidden");
  return c;
}

class AnimatorFixture : public ::testing::Test {
 protected:
  TestWorld world{TestWorld::Options{.frameTime = kFrame}};
  // Declared after `world` because it is built on that world's engine; being destroyed in reverse
  // order, it also goes first.
  engine::AnimationSystem animation{world.Engine()};

  Animator& MakeAnimator(std::shared_ptr<const AnimatorController> controller, std::string name = "panel") {
    // The name turns up in the animator's warnings, which some tests compare word for word.
    Animator& a = world.Engine().CreateEntity(std::move(name)).AddComponent<Animator>();
    a.SetController(std::move(controller));
    return a;
  }
};

TEST_F(AnimatorFixture, StartsInTheEntryStateAndWalksTriggersAndClipEnds) {
  // No clip of the panel writes -1, so a later 0 proves that the track of "Hidden" was applied.
  float alpha = -1.0f;
  Animator& a = MakeAnimator(PanelController(&alpha));
  EXPECT_EQ(a.CurrentStateName(), "Hidden") << "the entry state is current at once";

  world.RunFrames(1);
  EXPECT_FLOAT_EQ(alpha, 0.0f) << "the current state's tracks apply in the animation phase";

  a.SetTrigger("Show");
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Showing");
  EXPECT_FALSE(a.IsTriggerSet("Show")) << "taking the transition consumes the trigger";
  // The trigger is taken at the start of the frame's time, so all of it goes to the fade: 0.0625 /
  // 0.25 = 0.25.
  EXPECT_FLOAT_EQ(alpha, 0.25f) << "the frame's time plays in the new state, linearly";
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  world.RunFrames(2);
  EXPECT_TRUE(a.IsInState("Visible")) << "the clip's end leads on by exit time";
  EXPECT_FLOAT_EQ(alpha, 1.0f);

  a.SetTrigger("Hide");
  // Four frames play the fade out and the fifth is spent resting in "Hidden".
  world.RunFrames(5);
  EXPECT_EQ(a.CurrentStateName(), "Hidden");
  EXPECT_FLOAT_EQ(alpha, 0.0f);
}

TEST_F(AnimatorFixture, TriggerStaysSetUntilATransitionUsesIt) {
  float alpha = 0.0f;
  Animator& a = MakeAnimator(PanelController(&alpha));
  a.SetTrigger("Hide");  // "Hidden" has no way out on "Hide"
  world.RunFrames(3);
  EXPECT_EQ(a.CurrentStateName(), "Hidden");
  EXPECT_TRUE(a.IsTriggerSet("Hide")) << "still latched";

  a.SetTrigger("Show");
  world.RunFrames(4);  // Showing, then Visible at 0.25 s
  // The fourth frame brings "Showing" to 0.25 s, enters "Visible" and goes straight on to
  // "Hiding", so "Visible" is not seen from outside between frames.
  EXPECT_NE(a.CurrentStateName(), "Visible") << "Visible consumed the latched Hide the moment it was reached";
  EXPECT_EQ(a.CurrentStateName(), "Hiding");
  EXPECT_FALSE(a.IsTriggerSet("Hide"));
}

TEST_F(AnimatorFixture, ResetTriggerWithdrawsIt) {
  float alpha = 0.0f;
  Animator& a = MakeAnimator(PanelController(&alpha));
  a.SetTrigger("Show");
  // Withdrawn before a frame has run, so no animation phase gets to see the trigger.
  a.ResetTrigger("Show");
  world.RunFrames(2);
  EXPECT_EQ(a.CurrentStateName(), "Hidden");
}

TEST_F(AnimatorFixture, UnknownTriggerIsRefusedWithAWarning) {
  float alpha = 0.0f;
  Animator& a = MakeAnimator(PanelController(&alpha));
  // Refused because no transition of the controller uses this name. "Hide" in the test above is
  // accepted even in "Hidden", as another state does use it.
  a.SetTrigger("Sh0w");
  EXPECT_FALSE(a.IsTriggerSet("Sh0w"));
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "Animator of \"panel\" has no transition on the trigger \"Sh0w\"."));
}

// A state sets its tracks when it is entered and whenever the point of its
// clip moves; standing at one point it leaves them alone, so what else
// writes them stands, until the state is entered again, the animator comes
// back on or its clip moves.
TEST_F(AnimatorFixture, AStandingStateSetsItsTracksOnlyWhenItsClipMovesOrItComesBack) {
  float value = -1.0f;
  // Counts calls from the tracks of all three states, since they share one setter. The count shows
  // a repeated write that the value alone would hide.
  int sets = 0;
  auto set = [&](float v) {
    value = v;
    ++sets;
  };
  // "Off" and "On" hold one value each, both at their clips' point 0;
  // "Rise" moves for 0.25 s and then stands at its end.
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Off", AnimationClip{}.Hold(set, 0.0f))
      .AddState("On", AnimationClip{}.Hold(set, 1.0f))
      .AddState("Rise", AnimationClip{.duration = 0.25f}.Track(set, {{0.0f, 2.0f}, {0.25f, 3.0f}}))
      .OnTrigger("Off", "On", "On")
      .OnTrigger("On", "Rise", "Rise")
      .OnTrigger("Rise", "Off", "Off");
  Animator& a = MakeAnimator(c);
  // Clears the count first, so the result covers these frames only and not what was set before
  // them, for example by Play.
  auto frames = [&](int n) {
    sets = 0;
    world.RunFrames(n);
    return sets;
  };

  EXPECT_EQ(frames(1), 1) << "entered: set once";
  EXPECT_FLOAT_EQ(value, 0.0f);
  value = 0.7f;  // someone else writes the property
  EXPECT_EQ(frames(3), 0) << "standing: set no more";
  EXPECT_FLOAT_EQ(value, 0.7f);

  a.SetTrigger("On");  // another state at the same point of its clip
  EXPECT_EQ(frames(1), 1);
  EXPECT_FLOAT_EQ(value, 1.0f) << "a new state sets its tracks even at the point the last one stood";

  struct Comeback {
    const char* what;
    std::function<void()> off, on;  // `on` empty: back on before a frame has run
  };
  // The last entry runs no frame while the animator is off. The change must be noticed all the
  // same, though no animation phase ever saw the animator disabled.
  const std::vector<Comeback> comebacks{
      {"disabled and enabled again", [&] { a.SetEnabled(false); }, [&] { a.SetEnabled(true); }},
      {"deactivated and activated again", [&] { a.GetEntity().SetActive(false); }, [&] { a.GetEntity().SetActive(true); }},
      {"disabled and enabled between two frames", [&] { a.SetEnabled(false), a.SetEnabled(true); }, {}},
  };
  for (const Comeback& comeback : comebacks) {
    SCOPED_TRACE(comeback.what);
    value = 0.7f;
    comeback.off();
    if (comeback.on) {
      // While off, the animator leaves the property to others.
      EXPECT_EQ(frames(2), 0);
      comeback.on();
    }
    // Of these two frames the first sets the track again and the second finds the clip standing,
    // hence 1 and not 2.
    EXPECT_EQ(frames(2), 1);
    EXPECT_FLOAT_EQ(value, 1.0f) << "back on, its tracks are set again";
  }

  a.SetTrigger("Rise");
  // The frame that takes the trigger already plays to 0.0625 s, and the fourth reaches 0.25 s, the
  // clip's last key.
  EXPECT_EQ(frames(4), 4) << "a moving clip sets every frame, its end included";
  EXPECT_FLOAT_EQ(value, 3.0f);
  value = 0.7f;
  EXPECT_EQ(frames(3), 0) << "played to its end, it stands";
  EXPECT_FLOAT_EQ(value, 0.7f);
  // Playing the state it is already in starts that state again from 0, so the value drops from the
  // end key 3 back to 2.
  EXPECT_TRUE(a.Play("Rise"));
  EXPECT_FLOAT_EQ(value, 2.0f) << "Play sets at once";
  EXPECT_EQ(frames(1), 1);
  a.SetTrigger("Off");
  EXPECT_EQ(frames(1), 1);
  EXPECT_EQ(a.CurrentStateName(), "Off") << "a trigger set while standing is taken";
  EXPECT_FLOAT_EQ(value, 0.0f);
}

// A clip played to its end stands, fires its events once, and still leaves
// at an exit point past its end; a scaled animator stands while the time
// scale is 0 and moves on after.
TEST_F(AnimatorFixture, AClipPlayedToItsEndStandsAndStillLeavesAtALaterExitPoint) {
  int events = 0;
  int sets = 0;
  auto c = std::make_shared<AnimatorController>();
  // The exit time is counted in clip lengths, not seconds: 8 x 0.125 s puts the way out at 1 s,
  // long after the clip has stopped moving.
  c->AddState("Short", AnimationClip{.duration = 0.125f}
                           .Track([&](float) { ++sets; }, {{0.0f, 0.0f}, {0.125f, 1.0f}})
                           .Event(0.125f, [&] { ++events; }))
      .AddState("After", {.duration = 1.0f})
      .AddTransition({.from = "Short", .to = "After", .exitTime = 8.0f});
  Animator& a = MakeAnimator(c);
  world.RunFrames(2);  // 0.125 s: the clip's end
  EXPECT_EQ(sets, 2);
  EXPECT_EQ(events, 1);
  world.Engine().Clock().SetTimeScale(0.0f);
  world.RunFrames(20);
  EXPECT_FLOAT_EQ(a.CurrentStateTime(), 0.125f) << "scaled time stands still";
  world.Engine().Clock().SetTimeScale(1.0f);
  // 0.125 s + 13 x 0.0625 s = 0.9375 s, one frame short of the exit point. The 20 frames at time
  // scale 0 add nothing.
  world.RunFrames(13);  // 0.9375 s
  EXPECT_EQ(a.CurrentStateName(), "Short");
  EXPECT_FLOAT_EQ(a.CurrentStateTime(), 0.9375f) << "the state's time goes on past its clip";
  EXPECT_EQ(sets, 2) << "standing at its end";
  EXPECT_EQ(events, 1) << "an event fires once";
  world.RunFrames(1);  // 1 s: eight lengths of the clip
  EXPECT_EQ(a.CurrentStateName(), "After");
  // The exit point is met exactly, so no time is left over for "After".
  EXPECT_FLOAT_EQ(a.CurrentStateTime(), 0.0f);
}

TEST_F(AnimatorFixture, TimeLeftPastAClipsEndCarriesIntoTheNextState) {
  std::vector<float> seen;
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Short", {.duration = 0.1f})
      .AddState("Next", AnimationClip{.duration = 1.0f}.Track([&](float v) { seen.push_back(v); }, {{0, 0}, {1, 1}}))
      .OnEnd("Short", "Next");
  Animator& a = MakeAnimator(c);
  std::vector<const engine::AnimationEvent*> fired;
  // One step longer than the whole first clip: 0.1 s finishes "Short" and the other 0.15 s plays
  // in "Next".
  a.Advance(0.25f, fired);
  EXPECT_EQ(a.CurrentStateName(), "Next");
  EXPECT_NEAR(a.CurrentStateTime(), 0.15f, 1e-6f);
  // The new state's track is set once, at the point where the step ends, and not also at 0 on
  // entering.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen.back(), 0.15f, 1e-6f);
}

TEST_F(AnimatorFixture, ExitTimeBelowOneLeavesPartWayThrough) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("A", {.duration = 1.0f}).AddState("B").AddTransition({.from = "A", .to = "B", .exitTime = 0.5f});
  Animator& a = MakeAnimator(c);
  std::vector<const engine::AnimationEvent*> fired;
  a.Advance(0.375f, fired);
  EXPECT_EQ(a.CurrentStateName(), "A");
  EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.375f);
  a.Advance(0.25f, fired);
  EXPECT_EQ(a.CurrentStateName(), "B");
  // The exit point is 0.5 s and 0.375 + 0.25 = 0.625 s were played, so 0.125 s carries over. "B"
  // has a zero-length clip, yet its state time still runs on.
  EXPECT_FLOAT_EQ(a.CurrentStateTime(), 0.125f);
}

TEST_F(AnimatorFixture, ARestingAnimatorStillStopsAtEveryExitPointItComesTo) {
  // "A" rests frame after frame: its trigger-less way out is at 0.75 s, and
  // a triggered one has its exit point at 0.25 s. Passing 0.25 s with the
  // trigger unset changes nothing; set later, the trigger is taken at once;
  // left alone, the animator leaves at 0.75 s exactly, the rest of that
  // frame carried into "C".
  auto c = std::make_shared<AnimatorController>();
  c->AddState("A", {.duration = 1.0f}).AddState("B", {.duration = 1.0f}).AddState("C", {.duration = 1.0f});
  c->AddTransition({.from = "A", .to = "B", .trigger = "Go", .exitTime = 0.25f})
      .AddTransition({.from = "A", .to = "C", .exitTime = 0.75f});
  // Both animators share one controller; the current state, its time and the set triggers belong
  // to each animator, so a trigger on one does not move the other.
  Animator& waits = MakeAnimator(c, "waits");
  Animator& goes = MakeAnimator(c, "goes");
  std::vector<const engine::AnimationEvent*> fired;
  for (int i = 0; i < 6; ++i) {  // 6 x 0.1 s: past 0.25 s, short of 0.75 s
    waits.Advance(0.1f, fired);
    goes.Advance(0.1f, fired);
  }
  EXPECT_EQ(waits.CurrentStateName(), "A");
  EXPECT_EQ(goes.CurrentStateName(), "A");
  goes.SetTrigger("Go");
  // "goes" stands at 0.6 s, well past 0.25 s. It leaves from where it stands, so the whole step of
  // 0.1 s is played in "B" and the time since the exit point is not made up.
  goes.Advance(0.1f, fired);
  EXPECT_EQ(goes.CurrentStateName(), "B") << "a trigger set after its exit point is taken at once";
  EXPECT_NEAR(goes.CurrentStateTime(), 0.1f, 1e-6f);
  waits.Advance(0.1f, fired);
  waits.Advance(0.1f, fired);
  EXPECT_EQ(waits.CurrentStateName(), "C");
  EXPECT_NEAR(waits.CurrentStateTime(), 0.05f, 1e-6f) << "0.8 s played: 0.05 s past the exit point";
}

TEST_F(AnimatorFixture, ZeroLengthStatesLeadOnInTheSameFrame) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Idle").AddState("Flash").AddState("Settle").AddState("Done", {.duration = 1.0f})
      .OnTrigger("Idle", "Go", "Flash")
      .OnEnd("Flash", "Settle")
      .OnEnd("Settle", "Done");
  Animator& a = MakeAnimator(c);
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Idle") << "a zero-length state without an exit transition rests";
  a.SetTrigger("Go");
  // "Flash" and "Settle" each end at 0 s, so one frame passes through both and reaches "Done" with
  // its full time unspent.
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Done");
  EXPECT_FLOAT_EQ(a.CurrentStateTime(), kFrame) << "the zero-length states took none of the frame";
}

TEST_F(AnimatorFixture, StatesLeadingRoundInACircleDoNotHangTheFrame) {
  auto c = std::make_shared<AnimatorController>();
  // Neither state uses up any time, so following the transitions until the frame's time is spent
  // would never finish; the animator has to give up within the frame by itself.
  c->AddState("Ping").AddState("Pong").OnEnd("Ping", "Pong").OnEnd("Pong", "Ping");
  Animator& a = MakeAnimator(c, "looper");
  // Two frames, so that a warning repeated in each would be counted twice.
  world.RunFrames(2);
  EXPECT_EQ(world.Log().Count(LogLevel::Warning,
                              "Animator of \"looper\" keeps changing state within one frame; its states lead round in a circle."),
            1u)
      << "said once, not every frame";
  // Where the animator stops depends on how many changes it allows in a frame, which the test
  // leaves open.
  EXPECT_TRUE(a.IsInState("Ping") || a.IsInState("Pong"));
}

TEST_F(AnimatorFixture, AnyStateTransitionsComeFirstAndDoNotRestartTheirTarget) {
  float alpha = 0.0f;
  auto c = PanelController(&alpha);
  c->FromAnyState("Reset", "Hidden");
  // With no `from`, the transition applies in whichever state is current. `canTransitionToSelf`
  // lets it restart "Showing" from within "Showing", which the one on "Reset" may not do with
  // "Hidden".
  c->AddTransition({.to = "Showing", .trigger = "Restart", .canTransitionToSelf = true});
  Animator& a = MakeAnimator(c);

  a.SetTrigger("Show");
  world.RunFrames(2);
  ASSERT_EQ(a.CurrentStateName(), "Showing");
  a.SetTrigger("Reset");
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Hidden") << "from a state with no transition of its own on Reset";

  a.SetTrigger("Reset");
  world.RunFrames(1);
  EXPECT_TRUE(a.IsTriggerSet("Reset")) << "an any-state transition does not lead to the state it is in";

  // The unused "Reset" is still set. Left so, it would lead back to "Hidden" once "Showing" had
  // been entered.
  a.ResetTrigger("Reset");
  a.SetTrigger("Show");
  world.RunFrames(3);
  ASSERT_EQ(a.CurrentStateName(), "Showing");
  // Makes sure the state is more than one frame old; otherwise a time of kFrame after "Restart"
  // would not prove a restart.
  ASSERT_GT(a.CurrentStateTime(), 2 * kFrame - 1e-6f);
  a.SetTrigger("Restart");
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Showing");
  EXPECT_FLOAT_EQ(a.CurrentStateTime(), kFrame) << "restarted from its beginning";
}

TEST_F(AnimatorFixture, ConditionsGateTransitions) {
  bool open = false;
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Closed").AddState("Open").AddTransition({.from = "Closed", .to = "Open", .trigger = "Push",
                                                        .condition = [&] { return open; }});
  Animator& a = MakeAnimator(c);
  a.SetTrigger("Push");
  world.RunFrames(2);
  EXPECT_EQ(a.CurrentStateName(), "Closed");
  EXPECT_TRUE(a.IsTriggerSet("Push")) << "not consumed while the condition fails";
  open = true;
  // The trigger is not set again: the one kept from before is taken once the condition holds.
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Open");
}

// An animator that rests in a state answers "nothing is due" from a summary
// of the state's ways out; these are the ways out it must still see.
TEST_F(AnimatorFixture, AWayOutLeftToItsConditionAloneIsAskedEveryFrame) {
  // Read by the condition through a reference, so the animator gets no signal when it changes and
  // can find out only by asking.
  bool open = false;
  int asked = 0;
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Closed").AddState("Open").AddTransition({.from = "Closed", .to = "Open", .condition = [&] {
    ++asked;
    return open;
  }});
  Animator& a = MakeAnimator(c);
  world.RunFrames(3);
  EXPECT_EQ(a.CurrentStateName(), "Closed");
  // A lower bound, since the condition may be asked more than once in a frame.
  EXPECT_GE(asked, 3) << "asked in every frame's animation phase";
  open = true;
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Open");
}

TEST_F(AnimatorFixture, ATriggerSetInAStateThatDoesNotUseItWaitsForOneThatDoes) {
  float alpha = -1.0f;
  Animator& a = MakeAnimator(PanelController(&alpha));
  world.RunFrames(1);
  a.SetTrigger("Hide");  // Hidden has no way out on "Hide"
  world.RunFrames(2);
  EXPECT_EQ(a.CurrentStateName(), "Hidden");
  a.SetTrigger("Show");
  // The fourth frame passes through "Visible" into "Hiding", and the frame after it plays only a
  // quarter of that fade, so "Hiding" is still current.
  world.RunFrames(4);  // 0.25 s of showing
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Hiding") << "the waiting Hide is taken as soon as Visible is reached";
}

TEST_F(AnimatorFixture, TriggersNumberedPastSixtyFourAreTakenLikeTheFirst) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Start");
  // The states come first because OnTrigger refuses a target that does not exist yet. "Start" was
  // added before them and is therefore the entry state.
  for (int i = 0; i < 70; ++i) c->AddState("S" + std::to_string(i));
  for (int i = 0; i < 70; ++i) c->OnTrigger("Start", "T" + std::to_string(i), "S" + std::to_string(i));
  Animator& a = MakeAnimator(c);
  // Lets the animator come to rest with no trigger set, so that those set below must wake it.
  world.RunFrames(2);
  EXPECT_EQ(a.CurrentStateName(), "Start");
  a.SetTrigger("T66");
  a.ResetTrigger("T66");
  // Set and withdrawn between two frames, "T66" must leave nothing behind that moves the animator.
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Start");
  a.SetTrigger("T67");
  a.SetTrigger("T68");
  a.ResetTrigger("T68");  // the high triggers share a bit: T67's must stay
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "S67");
}

// Sets a trigger from Update and records what its routine sees in the same frame.
struct TriggerInUpdate : engine::Component {
  engine::Ref<Animator> animator;
  std::vector<std::string> seen;
  bool fired = false;
  void Update() override {
    // Without this, the second frame would set the trigger again and start a second routine,
    // adding another entry to `seen`.
    if (fired) return;
    fired = true;
    animator->SetTrigger("Show");
    StartRoutine(Watch());
  }
  engine::Routine Watch() {
    for (;;) {
      seen.push_back(animator->CurrentStateName());
      co_await engine::NextFrame{};
    }
  }
};

TEST_F(AnimatorFixture, TriggerSetDuringUpdateIsTakenInThatFramesAnimationPhase) {
  float alpha = 0.0f;
  Animator& a = MakeAnimator(PanelController(&alpha));
  auto& setter = world.Engine().CreateEntity("setter").AddComponent<TriggerInUpdate>();
  // Needed before the first frame, since Update uses the reference at once.
  setter.animator = &a;
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Showing") << "the same frame, not the next";
  world.RunFrames(1);
  // The routine ran at once in Update (before the animation phase), then in the next frame's routine phase.
  EXPECT_EQ(setter.seen, (std::vector<std::string>{"Hidden", "Showing"}));
}

TEST_F(AnimatorFixture, PlayEntersAStateAtOnce) {
  float alpha = 0.5f;
  Animator& a = MakeAnimator(PanelController(&alpha));
  EXPECT_TRUE(a.Play("Visible"));
  EXPECT_EQ(a.CurrentStateName(), "Visible");
  EXPECT_FLOAT_EQ(alpha, 1.0f) << "its tracks apply before any frame has run";

  // A state that does not exist is answered with false and a warning, and the current state stays.
  EXPECT_FALSE(a.Play("Gone"));
  EXPECT_EQ(a.CurrentStateName(), "Visible");
  EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "Animator of \"panel\" has no state \"Gone\" to play."));
}

TEST_F(AnimatorFixture, LoopingClipWraps) {
  float v = 0.0f;
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Pulse", AnimationClip{.duration = 0.25f, .loop = true}.Track([&](float x) { v = x; }, {{0, 0}, {0.25f, 1}}));
  MakeAnimator(c);
  // The state's time wraps at 0.25 s, which leaves 0.0625 s into the second round and a value of
  // 0.0625 / 0.25 = 0.25.
  world.RunFrames(5);  // 0.3125 s
  EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(AnimatorFixture, DisabledOrInactiveAnimatorsStandStill) {
  float alphaA = 0.0f, alphaB = 0.0f;
  Animator& a = MakeAnimator(PanelController(&alphaA), "a");
  Animator& b = MakeAnimator(PanelController(&alphaB), "b");
  // Both triggers are set while the animators are still on, so standing still is due to the
  // switching off alone.
  a.SetTrigger("Show");
  b.SetTrigger("Show");
  a.SetEnabled(false);
  b.GetEntity().SetActive(false);
  world.RunFrames(3);
  EXPECT_EQ(a.CurrentStateName(), "Hidden");
  EXPECT_EQ(b.CurrentStateName(), "Hidden");
  a.SetEnabled(true);
  world.RunFrames(1);
  EXPECT_EQ(a.CurrentStateName(), "Showing") << "the trigger waited";
}

// Copies a field into the engine's time scale every frame, as a pause screen does.
struct TimeScaleFromField : engine::Component {
  float timeScale = 1.0f;
  // Update runs before the animation phase, so a value that a track writes into the field reaches
  // the clock in the next frame's Update.
  void Update() override { engine::Time::SetTimeScale(timeScale); }
};

TEST_F(AnimatorFixture, UnscaledAnimatorMovesTimeScaleWhileScaledOnesStandStill) {
  auto& pause = world.Engine().CreateEntity("pause").AddComponent<TimeScaleFromField>();
  // Refers to the component in the world, not to a copy, so the clips move the very field that its
  // Update reads.
  auto setScale = [&pause](float v) { pause.timeScale = v; };
  auto pauseController = std::make_shared<AnimatorController>();
  pauseController->AddState("Hidden")
      .AddState("PauseShow", AnimationClip{.duration = 0.25f}.Track(setScale, {{0, 1}, {0.25f, 0}}))
      .AddState("PauseVisible", AnimationClip{}.Hold(setScale, 0.0f))
      .AddState("PauseHide", AnimationClip{.duration = 0.25f}.Track(setScale, {{0, 0}, {0.25f, 1}}))
      .OnTrigger("Hidden", "Show", "PauseShow")
      .OnEnd("PauseShow", "PauseVisible")
      .OnTrigger("PauseVisible", "Hide", "PauseHide")
      .OnEnd("PauseHide", "Hidden");
  Animator& panel = MakeAnimator(pauseController, "pausePanel");
  // On scaled time the panel would stop as soon as it had brought the scale to 0, and "Hide" could
  // never play to bring it back.
  panel.updateMode = engine::AnimatorUpdateMode::UnscaledTime;

  float spin = 0.0f;
  auto spinner = std::make_shared<AnimatorController>();
  // Keys and seconds run alike here, so `spin` is simply the scaled time that the spinner has
  // played.
  spinner->AddState("Spin", AnimationClip{.duration = 10.0f}.Track([&](float v) { spin = v; }, {{0, 0}, {10, 10}}));
  MakeAnimator(spinner, "spinner");

  panel.SetTrigger("Show");
  // The fade takes four frames and its final 0 reaches the clock in the fifth, so by the sixth the
  // game stands still.
  world.RunFrames(6);
  EXPECT_EQ(panel.CurrentStateName(), "PauseVisible");
  EXPECT_FLOAT_EQ(pause.timeScale, 0.0f);
  EXPECT_FLOAT_EQ(world.Engine().Clock().timeScale, 0.0f);
  // Taken only after the clock has reached 0; during the fade the spinner still moves, more slowly
  // each frame.
  const float spinAtPause = spin;
  world.RunFrames(10);
  EXPECT_FLOAT_EQ(spin, spinAtPause) << "scaled time stands still";

  panel.SetTrigger("Hide");
  // Half of the fade: 0.125 / 0.25 puts the field at 0.5.
  world.RunFrames(2);
  EXPECT_EQ(panel.CurrentStateName(), "PauseHide") << "the panel plays while time stands still";
  EXPECT_GT(pause.timeScale, 0.0f);
  // Two frames finish the fade and the others rest in "Hidden", which has no track, so the last 1
  // stays in the field and is copied to the clock.
  world.RunFrames(4);
  EXPECT_EQ(panel.CurrentStateName(), "Hidden");
  EXPECT_FLOAT_EQ(world.Engine().Clock().timeScale, 1.0f);
  world.RunFrames(2);
  EXPECT_GT(spin, spinAtPause) << "and the game goes on";
}

}  // namespace

namespace {

TEST_F(AnimatorFixture, LeavingAtAClipsEndLeavesItsLastKeysBehind) {
  // "Done" moves nothing, so whatever "Fade" wrote last stays.
  float v = -1.0f;
  auto c = std::make_shared<AnimatorController>();
  // The first frame ends at 0.0625 s with a value of 0.625, and the second is already past the end
  // at 0.1 s. If leaving did not apply the clip's end first, 0.625 would be what stays.
  c->AddState("Fade", AnimationClip{.duration = 0.1f}.Track([&](float x) { v = x; }, {{0, 0}, {0.1f, 1}}))
      .AddState("Done")
      .OnEnd("Fade", "Done");
  Animator& a = MakeAnimator(c);
  world.RunFrames(2);  // 0.125 s: the end passes between two frames
  EXPECT_EQ(a.CurrentStateName(), "Done");
  EXPECT_FLOAT_EQ(v, 1.0f);
}

}  // namespace
