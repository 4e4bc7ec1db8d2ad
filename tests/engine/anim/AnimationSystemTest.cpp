#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "support/TestWorld.h"

namespace {
using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using testing_support::TestWorld;

// An animator that counts its animation phases: its one track moves all
// along its long clip, so it is set in every phase that advances it.
struct Counted {
  Animator* animator = nullptr;
  int advances = 0;
};

class AnimationSystemFixture : public ::testing::Test {
 protected:
  TestWorld world;
  engine::AnimationSystem animation{world.Engine()};

  // `events` become events at time 0 of the animator's one state.
  Counted& Make(const std::string& name, std::vector<std::function<void()>> events = {}) {
    auto& counted = *kept_.emplace_back(std::make_unique<Counted>());
    AnimationClip clip = AnimationClip{.duration = 1.0e6f}.Track([&counted](float) { ++counted.advances; },
                                                                  {{0.0f, 0.0f}, {1.0e6f, 1.0e6f}});
    for (auto& event : events) clip.Event(0.0f, std::move(event));
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Only", std::move(clip));
    counted.animator = &world.Engine().CreateEntity(name).AddComponent<Animator>();
    counted.animator->SetController(std::move(controller));
    return counted;
  }

 private:
  std::vector<std::unique_ptr<Counted>> kept_;
};

TEST_F(AnimationSystemFixture, TheAnimatorsAdvancedFollowEntitiesComingGoingAndSwitchingOnAndOff) {
  Counted& a = Make("a");
  world.RunFrames(2);
  EXPECT_EQ(a.advances, 2);

  Counted& b = Make("b");
  world.RunFrames(1);
  EXPECT_EQ(b.advances, 1) << "an animator made between frames advances in the next";

  a.animator->GetEntity().SetActive(false);
  world.RunFrames(1);
  Make("c");  // the animators are looked for again while a's entity is inactive
  world.RunFrames(1);
  EXPECT_EQ(a.advances, 3) << "a deactivated entity's animator stands still";
  a.animator->GetEntity().SetActive(true);
  b.animator->SetEnabled(false);
  world.RunFrames(1);
  EXPECT_EQ(a.advances, 4) << "and moves again once its entity is active";
  EXPECT_EQ(b.advances, 3) << "a disabled animator stands still";

  // A parent's activity reaches its children's animators.
  auto& parent = world.Engine().CreateEntity("parent");
  a.animator->GetEntity().GetTransform().SetParent(parent.Id());
  parent.SetActive(false);
  world.RunFrames(1);
  Make("d");
  world.RunFrames(1);
  EXPECT_EQ(a.advances, 4);
  parent.SetActive(true);
  b.animator->SetEnabled(true);
  world.RunFrames(1);
  EXPECT_EQ(a.advances, 5);
  EXPECT_EQ(b.advances, 4);

  world.Engine().Destroy(a.animator->Id());
  world.RunFrames(2);
  EXPECT_EQ(a.advances, 5);
  EXPECT_EQ(b.advances, 6) << "the others go on once one has gone";
}

TEST_F(AnimationSystemFixture, AnimatorsAnEventMakesOrShowsWaitForTheNextFrame) {
  Counted* made = nullptr;
  Counted& shown = Make("shown");
  shown.animator->GetEntity().SetActive(false);
  Make("maker", {[&] {
         if (made == nullptr) made = &Make("made");
         shown.animator->GetEntity().SetActive(true);
       }});
  world.RunFrames(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->advances, 0) << "made during the animation phase";
  EXPECT_EQ(shown.advances, 0) << "its entity was inactive when the phase began";
  world.RunFrames(1);
  EXPECT_EQ(made->advances, 1);
  EXPECT_EQ(shown.advances, 1);
}

TEST_F(AnimationSystemFixture, AnEventThatReplacesItsAnimatorsControllerLeavesTheRestOfTheTurnSound) {
  // The only reference to the first controller is the animator's own; its
  // second event must still run after the first one has replaced it.
  std::vector<std::string> ran;
  Animator* animator = nullptr;
  auto replace = [&] {
    ran.push_back("replace");
    auto next = std::make_shared<AnimatorController>();
    next->AddState("Next");
    animator->SetController(std::move(next));
  };
  animator = Make("a", {replace, [&] { ran.push_back("second"); }}).animator;
  world.RunFrames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"replace", "second"}));
  EXPECT_EQ(animator->CurrentStateName(), "Next");
  world.RunFrames(1);
  EXPECT_EQ(ran.size(), 2u) << "the new controller has no events";
}

}  // namespace
