#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"

namespace {
using testing_support::TestWorld;

std::vector<std::string>* g_calls = nullptr;

// Records every lifecycle call with its name and frame.
class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    StartRoutine(Routine());
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  engine::Routine Routine() {
    for (;;) {
      co_await engine::NextFrame{};
      Note("Routine");
    }
  }
  void Note(const char* what) { g_calls->push_back(tag_ + "." + what); }
  std::string tag_;
};

class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(FrameOrder, PhasesRunInTheContractOrder) {
  // 0.016 s frames: exactly one physics step each.
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine().CreateEntity("recorder");
  e.AddComponent<Recorder>();
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  calls.clear();

  world.RunFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate",           // frame 1
                       "r.FixedUpdate", "r.Update", "r.Routine", "r.LateUpdate"}));     // frame 2
  calls.clear();

  world.Engine().Destroy(e.Id());
  EXPECT_TRUE(calls.empty()) << "destruction waits for the end of the frame";
  world.RunFrames(1);
  EXPECT_EQ(calls.back(), "r.OnDestroy");
}

class Spawner : public engine::Component {
 public:
  void Update() override {
    if (spawned) return;
    spawned = true;
    GetEngine().Instantiate([](engine::Entity& e) { e.AddComponent<Recorder>("child"); }, {});
  }
  bool spawned = false;
};

TEST_F(FrameOrder, EntityMadeDuringUpdateAwakesAtOnceAndStartsNextFrame) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  world.Engine().CreateEntity().AddComponent<Spawner>();
  world.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"child.Awake", "child.OnEnable"}))
      << "no Update or LateUpdate in the frame it was made";
  calls.clear();
  world.RunFrames(1);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "child.Start");
  EXPECT_EQ(calls[1], "child.FixedUpdate");
}

TEST_F(FrameOrder, TemplateComponentsAwakeAfterTheTemplateHasSetThemUp) {
  struct Configured : engine::Component {
    int value = 0;
    int seenAtAwake = -1;
    void Awake() override { seenAtAwake = value; }
  };
  TestWorld world;
  auto& e = world.Engine().Instantiate([](engine::Entity& en) { en.AddComponent<Configured>().value = 7; }, {1, 2, 0});
  EXPECT_EQ(e.GetComponent<Configured>()->seenAtAwake, 7);
  EXPECT_EQ(e.GetTransform().Position(), (engine::Vector3{1, 2, 0}));
}

struct StepCase {
  float frameTime;
  float timeScale;
  int frames;
  int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, CountFollowsScaledTime) {
  struct Counter : engine::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  const StepCase c = GetParam();
  TestWorld world(TestWorld::Options{.frameTime = c.frameTime});
  auto& counter = world.Engine().CreateEntity().AddComponent<Counter>();
  world.Engine().Clock().timeScale = c.timeScale;
  world.RunFrames(c.frames);
  EXPECT_EQ(counter.steps, c.expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(Engine, FixedSteps,
                         ::testing::Values(StepCase{0.016f, 1.0f, 10, 10},     // one step a frame
                                           StepCase{1.0f / 60, 1.0f, 60, 62},  // 1 s holds 62 steps of 16 ms
                                           StepCase{0.032f, 1.0f, 5, 10},      // two a frame
                                           StepCase{0.016f, 0.5f, 10, 5},      // half speed
                                           StepCase{0.016f, 0.0f, 10, 0},      // paused: no steps at all
                                           StepCase{1.0f, 1.0f, 1, 6}));       // a long frame is capped at 0.1 s

TEST(Time, DeltaIsScaledAndCappedUnscaledIsNot) {
  TestWorld world(TestWorld::Options{.frameTime = 0.5f});
  world.Engine().Clock().timeScale = 0.5f;
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(world.Engine().Clock().deltaTime, 0.05f);
  EXPECT_FLOAT_EQ(world.Engine().Clock().unscaledDeltaTime, 0.5f);
  EXPECT_EQ(world.Engine().Clock().frameCount, 1);
}

}  // namespace
