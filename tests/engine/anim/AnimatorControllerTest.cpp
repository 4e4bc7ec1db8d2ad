/*
 * Checks the descriptions that animation is built from, with no world and no frames: how a track
 * turns a time into a value, how a clip maps a state's time onto its own, and how a controller
 * picks its entry state and refuses bad input. Each test builds its own objects and calls them
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/base/ArgumentErrors.h"

namespace {
using engine::AnimationClip;
using engine::AnimatorController;
using engine::ArgumentError;
using engine::ArgumentOutOfRangeError;

TEST(FloatTrack, InterpolatesLinearlyAndHoldsItsEnds) {
  AnimationClip clip;
  // Track has to put the keys in order of time. At 1.5 the value lies halfway between the keys (1,
  // 10) and (2, 30), so it is 20. The setter may be null here because only Evaluate is called.
  clip.Track(nullptr, {{1.0f, 10.0f}, {0.0f, 0.0f}, {2.0f, 30.0f}});  // given out of order on purpose
  const engine::FloatTrack& track = clip.tracks.front();
  struct Case {
    float time, value;
  };
  for (const Case c : {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.25f, 2.5f}, Case{1.0f, 10.0f}, Case{1.5f, 20.0f},
                       Case{2.0f, 30.0f}, Case{5.0f, 30.0f}})
    EXPECT_FLOAT_EQ(track.Evaluate(c.time), c.value) << "at " << c.time;
  EXPECT_FLOAT_EQ(engine::FloatTrack{}.Evaluate(1.0f), 0.0f);
}

TEST(AnimationClip, LocalTimeWrapsOnlyWhenLooping) {
  const AnimationClip once{.duration = 2.0f};
  const AnimationClip looping{.duration = 2.0f, .loop = true};
  // Past the end, 3 s is held at the clip's 2 s; the looping clip wraps it to 3 - 2 = 1 s.
  EXPECT_FLOAT_EQ(once.LocalTime(3.0f), 2.0f);
  EXPECT_FLOAT_EQ(looping.LocalTime(3.0f), 1.0f);
  EXPECT_FLOAT_EQ(AnimationClip{}.LocalTime(3.0f), 0.0f) << "a zero-length clip always shows its start";
}

TEST(AnimatorController, FirstStateIsTheEntryUnlessNamed) {
  AnimatorController c;
  // -1 stands for no entry state, as long as no state has been added.
  EXPECT_EQ(c.EntryState(), -1);
  c.AddState("Visible").AddState("Hidden");
  EXPECT_EQ(c.State(c.EntryState()).name, "Visible");
  c.SetEntryState("Hidden");
  EXPECT_EQ(c.State(c.EntryState()).name, "Hidden");
}

TEST(AnimatorController, RejectsBrokenDescriptionsWhileBeingBuilt) {
  AnimatorController c;
  c.AddState("A", {.duration = 1.0f});

  try {
    c.AddState("A");
    FAIL() << "a state named twice";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.ParamName(), "name");
  }
  EXPECT_THROW(c.AddState(""), ArgumentError);
  EXPECT_THROW(c.AddState("B", {.duration = -1.0f}), ArgumentOutOfRangeError);
  EXPECT_THROW(c.AddState("B", AnimationClip{.duration = 1.0f}.Event(1.5f, [] {})), ArgumentOutOfRangeError)
      << "an event past the clip's end could never fire";
  try {
    c.OnTrigger("A", "Go", "Nowhere");
    FAIL() << "a transition to an unknown state";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.ParamName(), "to");
  }
  EXPECT_THROW(c.OnEnd("Nowhere", "A"), ArgumentError);
  EXPECT_THROW(c.SetEntryState("Nowhere"), ArgumentError);
  EXPECT_THROW(c.AddTransition({.from = "A", .to = "A", .exitTime = -0.5f}), ArgumentOutOfRangeError);
  // Only "A" from the start of the test remains, so each refused call must leave the controller as
  // it was.
  EXPECT_EQ(c.StateCount(), 1) << "nothing half-added";
  EXPECT_TRUE(c.Links().empty());
}

}  // namespace
