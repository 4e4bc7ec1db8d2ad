/*
 * Runs coroutines through engine frames and checks when they resume, when they end, and that what
 * they hold is released. Waiter writes down the frame number at each wake, so wake times can be
 * compared exactly; components local to a test log text, count releases or throw. A test starts a
 * routine on its component, runs a set number of frames and reads the record, often with the
 * scheduler's count to show that none is left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"

namespace {
using testing_support::TestWorld;

struct Waiter : engine::Component {
  std::vector<std::int64_t> wokeAt;
  bool flag = false;

  engine::Routine Seconds(float s) {
    co_await engine::WaitSeconds{s};
    wokeAt.push_back(engine::Time::FrameCount());
  }
  engine::Routine Frames(int n) {
    wokeAt.push_back(engine::Time::FrameCount());  // runs at once, up to the first wait
    for (int i = 0; i < n; ++i) {
      co_await engine::NextFrame{};
      wokeAt.push_back(engine::Time::FrameCount());
    }
  }
  engine::Routine Until() {
    // The condition reads the flag through the component, so the component must outlive the wait.
    co_await engine::WaitUntil{[this] { return flag; }};
    wokeAt.push_back(engine::Time::FrameCount());
  }
};

TEST(Routines, NextFrameResumesOncePerLaterFrame) {
  TestWorld world;
  auto& w = world.Engine().CreateEntity().AddComponent<Waiter>();
  w.StartRoutine(w.Frames(3));
  EXPECT_EQ(w.wokeAt, (std::vector<std::int64_t>{0}));
  // Two frames more than the routine needs, to show that it wakes no further after its third wait.
  world.RunFrames(5);
  EXPECT_EQ(w.wokeAt, (std::vector<std::int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(world.Engine().Routines().Count(), 0u);
}

TEST(Routines, WaitSecondsCountsScaledTimeAndStandsStillAtScaleZero) {
  TestWorld world(TestWorld::Options{.frameTime = 0.25f / 2.5f});  // 0.1 s frames
  auto& w = world.Engine().CreateEntity().AddComponent<Waiter>();
  w.StartRoutine(w.Seconds(0.45f));
  world.Engine().Clock().timeScale = 0.0f;
  world.RunFrames(20);
  EXPECT_TRUE(w.wokeAt.empty()) << "no scaled time passed";
  world.Engine().Clock().timeScale = 1.0f;
  // Four frames of 0.1 s make 0.4 s, short of 0.45; the fifth passes it. The 20 frames at scale
  // zero still count as frames, so the wake falls in frame 25. Aiming between two frames keeps
  // float rounding from deciding the result.
  world.RunFrames(4);
  EXPECT_TRUE(w.wokeAt.empty());
  world.RunFrames(1);
  EXPECT_EQ(w.wokeAt, (std::vector<std::int64_t>{25}));
}

TEST(Routines, DelayedCallRunsOnceAfterItsDelay) {
  TestWorld world(TestWorld::Options{.frameTime = 0.5f});
  auto& w = world.Engine().CreateEntity().AddComponent<Waiter>();
  // The limit must not lie below the 0.5 s frame, or the steps could be cut short. Four halves
  // then add up to exactly 2.0, with no rounding.
  world.Engine().Clock().maximumDeltaTime = 1.0f;
  int calls = 0;
  w.Invoke([&] { ++calls; }, 2.0f);
  world.RunFrames(3);
  EXPECT_EQ(calls, 0);
  world.RunFrames(1);
  EXPECT_EQ(calls, 1);
  world.RunFrames(10);
  EXPECT_EQ(calls, 1);
}

TEST(Routines, WaitUntilChecksOncePerFrameAndSkipsWhenAlreadyTrue) {
  TestWorld world;
  auto& w = world.Engine().CreateEntity().AddComponent<Waiter>();
  w.StartRoutine(w.Until());
  world.RunFrames(3);
  EXPECT_TRUE(w.wokeAt.empty());
  w.flag = true;
  world.RunFrames(1);
  EXPECT_EQ(w.wokeAt, (std::vector<std::int64_t>{4}));
  w.StartRoutine(w.Until());
  EXPECT_EQ(w.wokeAt.size(), 2u) << "a condition that holds already does not suspend";
}

TEST(Routines, EndWithTheirComponent) {
  TestWorld world;
  auto& e = world.Engine().CreateEntity();
  auto& w = e.AddComponent<Waiter>();
  int calls = 0;
  w.StartRoutine(w.Frames(100));
  w.Invoke([&] { ++calls; }, 0.5f);
  // The routine needs 100 frames and only 60 are run, so a count of zero means it was ended with
  // its component and did not simply finish.
  world.Engine().Destroy(e.Id());
  world.RunFrames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(world.Engine().Routines().Count(), 0u);
}

// A routine's frame, and what it holds, goes soon after the routine ended
// or was stopped, however that came, and not only with the engine: most
// frames stop nothing and skip that sweep.
TEST(Routines, AnEndedOrStoppedRoutineIsFreedWhileTheGameGoesOn) {
  struct Held {
    int* freed;
    // For a routine still waiting, this runs only when its coroutine frame is destroyed, so the
    // counter shows that the frame was really released.
    ~Held() { ++*freed; }
  };
  struct Holder : engine::Component {
    int* freed = nullptr;
    engine::Routine Hold(int frames) {
      const Held held{freed};
      for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
    }
  };
  struct Case {
    const char* how;
    int frames;  // the routine's own length
    std::function<void(Holder&)> end;
  };
  const std::vector<Case> cases{
      {"stopped by its component", 1000, [](Holder& h) { h.StopAllRoutines(); }},
      {"its entity destroyed", 1000, [](Holder& h) { engine::Destroy(h.GetEntity()); }},
      {"run to its end", 2, [](Holder&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TestWorld world;
    int freed = 0;
    auto& h = world.Engine().CreateEntity().AddComponent<Holder>();
    h.freed = &freed;
    h.StartRoutine(h.Hold(c.frames));
    // Even the two-frame routine is still waiting after one frame, so nothing may have been
    // released yet.
    world.RunFrames(1);
    ASSERT_EQ(freed, 0);
    c.end(h);
    // Enough frames for the short routine to finish its second wait and for the ended ones to be
    // swept.
    world.RunFrames(3);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(world.Engine().Routines().Count(), 0u);
  }
}

TEST(Routines, StartedFromARoutineJoinsAfterThePass) {
  struct Chain : engine::Component {
    std::vector<std::string> log;
    engine::Routine Outer() {
      co_await engine::NextFrame{};
      log.push_back("outer");
      // Inner runs at once up to its first wait, so its first line lands in the same frame as
      // "outer". That wait must not be met in the pass still going on, so "inner-next" comes a
      // frame later.
      StartRoutine(Inner());
    }
    engine::Routine Inner() {
      log.push_back("inner-start");
      co_await engine::NextFrame{};
      log.push_back("inner-next");
    }
  };
  TestWorld world;
  auto& c = world.Engine().CreateEntity().AddComponent<Chain>();
  c.StartRoutine(c.Outer());
  world.RunFrames(1);
  EXPECT_EQ(c.log, (std::vector<std::string>{"outer", "inner-start"}));
  world.RunFrames(1);
  EXPECT_EQ(c.log.back(), "inner-next");
}

TEST(Routines, AThrowingRoutineIsLoggedAndEnds) {
  struct Thrower : engine::Component {
    engine::Routine Boom() {
      co_await engine::NextFrame{};
      throw std::runtime_error("boom");
    }
  };
  TestWorld world;
  auto& t = world.Engine().CreateEntity().AddComponent<Thrower>();
  t.StartRoutine(t.Boom());
  // The throw comes in the first frame; the second shows that the routine is not resumed and the
  // error not logged again.
  world.RunFrames(2);
  EXPECT_EQ(world.Engine().Routines().Count(), 0u);
  ASSERT_EQ(world.Log().Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(world.Log().Texts(engine::LogLevel::Error)[0].find("boom"), std::string::npos);
}

}  // namespace
