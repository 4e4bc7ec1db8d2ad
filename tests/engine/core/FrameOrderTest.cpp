/*
 * Pins the order in which a frame calls components, routines and hooks, and what happens when a
 * component throws. Recorder, PhaseRecorder and NamedHook append an entry for each call to the
 * list behind g_calls, and the tests compare that list with the expected sequence. Thrower fails
 * in one chosen phase to show that the error is logged and the frame goes on. The last tests count
 * physics steps and check the clock for different frame times and time scales. Many tests use
 * 0.016 s frames, since one such frame holds exactly one step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"
#include "support/CaseName.h"

namespace {
using testing_support::TestWorld;

// Points at the running fixture's calls vector. Components and hooks write through it without a
// null check, so tests that use them need a fixture that sets it in SetUp.
std::vector<std::string>* g_calls = nullptr;

// Records every lifecycle call with its name and frame.
class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    // Started here, the routine has its first wait in the frame of Start and makes its first note
    // in the frame after.
    StartRoutine(Routine());
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  engine::Routine Routine() {
    // Never ends by itself; each co_await hands control back to the engine until the next frame,
    // so one note is made per frame.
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
  // Runs after the test body, when the local TestWorld is already destroyed, so calls made during
  // its teardown still find the vector.
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(FrameOrder, PhasesRunInTheContractOrder) {
  // 0.016 s frames: exactly one physics step each.
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& e = world.Engine().CreateEntity("recorder");
  e.AddComponent<Recorder>();
  // No frame has run yet: AddComponent itself calls Awake and OnEnable on an active entity.
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  calls.clear();

  world.RunFrames(2);
  // Start comes once, ahead of the first FixedUpdate. The routine resumes after Update and before
  // LateUpdate.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate",           // frame 1
                       "r.FixedUpdate", "r.Update", "r.Routine", "r.LateUpdate"}));     // frame 2
  calls.clear();

  world.Engine().Destroy(e.Id());
  EXPECT_TRUE(calls.empty()) << "destruction waits for the end of the frame";
  world.RunFrames(1);
  EXPECT_EQ(calls.back(), "r.OnDestroy");
}

// Records every phase a frame hook takes part in.
struct PhaseRecorder : engine::FrameHook {
  void PollInput(engine::Engine&) override { g_calls->push_back("hook.PollInput"); }
  void AfterInput(engine::Engine&) override { g_calls->push_back("hook.AfterInput"); }
  void PickPointer(engine::Engine&) override { g_calls->push_back("hook.PickPointer"); }
  void FixedStep(engine::Engine&, float) override { g_calls->push_back("hook.FixedStep"); }
  void Animate(engine::Engine&) override { g_calls->push_back("hook.Animate"); }
  void EndOfFrame(engine::Engine&) override { g_calls->push_back("hook.EndOfFrame"); }
  void Render(engine::Engine&) override { g_calls->push_back("hook.Render"); }
  // Called on focus loss, pause and quit, not by a plain frame, so it is absent from the frame
  // sequence below.
  void BeforeLeaving(engine::Engine&) override { g_calls->push_back("hook.BeforeLeaving"); }
};

TEST_F(FrameOrder, HooksTakeTheirPhasesBetweenTheComponents) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  PhaseRecorder hook;
  world.Engine().AddHook(&hook, engine::HookPlace::Callbacks);
  world.Engine().CreateEntity("recorder").AddComponent<Recorder>();
  world.RunFrames(1);  // Start, and the routine's first wait
  calls.clear();
  world.RunFrames(1);
  // The engine was given a bare pointer, and hook, declared after world, is destroyed before it;
  // removing it first keeps world from holding a dangling pointer.
  world.Engine().RemoveHook(&hook);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook.PollInput", "hook.AfterInput", "hook.PickPointer",
                                              "r.FixedUpdate", "hook.FixedStep", "r.Update", "r.Routine",
                                              "hook.Animate", "r.LateUpdate", "hook.EndOfFrame", "hook.Render"}));
}

TEST_F(FrameOrder, FocusLossPauseAndQuitAreTheMomentsToLeave) {
  TestWorld world;
  PhaseRecorder hook;
  world.Engine().AddHook(&hook, engine::HookPlace::Callbacks);
  world.Engine().NotifyFocus(true);
  world.Engine().NotifyPause(false);
  EXPECT_TRUE(calls.empty()) << "regaining focus or resuming is no reason to write";
  world.Engine().NotifyFocus(false);
  world.Engine().NotifyPause(true);
  world.Engine().NotifyQuit();
  world.Engine().RemoveHook(&hook);
  EXPECT_EQ(calls, (std::vector<std::string>(3, "hook.BeforeLeaving")));
}

// Names itself in AfterInput, the phase every screen and pump shares.
struct NamedHook : engine::FrameHook {
  explicit NamedHook(std::string n) : name(std::move(n)) {}
  void AfterInput(engine::Engine&) override { g_calls->push_back(name); }
  std::string name;
};

TEST_F(FrameOrder, HooksRunByTheirPlacesWhateverOrderTheyWereAddedIn) {
  TestWorld world;
  NamedHook pump("pump"), ui("ui"), firstScreen("screen 1"), video("video"), secondScreen("screen 2");
  engine::Engine& engine = world.Engine();
  // Added in an order that a construction order could give.
  engine.AddHook(&pump, engine::HookPlace::Callbacks);
  engine.AddHook(&ui, engine::HookPlace::Ui);
  engine.AddHook(&firstScreen, engine::HookPlace::Overlay);
  engine.AddHook(&video, engine::HookPlace::ModalOverlay);
  engine.AddHook(&secondScreen, engine::HookPlace::Overlay);
  world.RunFrames(1);
  // ModalOverlay runs before Overlay, then Ui, then Callbacks, so pump comes last though it was
  // added first.
  EXPECT_EQ(calls, (std::vector<std::string>{"video", "screen 1", "screen 2", "ui", "pump"}))
      << "by place; one place keeps the order of adding";

  calls.clear();
  // Adding again puts a hook at the end of its place: screen 1 now follows screen 2, but still
  // runs ahead of ui.
  engine.RemoveHook(&firstScreen);
  engine.AddHook(&firstScreen, engine::HookPlace::Overlay);
  world.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"video", "screen 2", "screen 1", "ui", "pump"}));
  for (NamedHook* h : {&pump, &ui, &firstScreen, &video, &secondScreen}) engine.RemoveHook(h);
}

// Throws in the phase it is made for.
class Thrower : public engine::Component {
 public:
  explicit Thrower(std::string phase) : phase_(std::move(phase)) {}
  void Awake() override { ThrowIn("Awake"); }
  void Start() override { ThrowIn("Start"); }
  void FixedUpdate() override { ThrowIn("FixedUpdate"); }
  void Update() override { ThrowIn("Update"); }
  void LateUpdate() override { ThrowIn("LateUpdate"); }

 private:
  void ThrowIn(const char* phase) {
    if (phase_ == phase) throw std::runtime_error("boom");
  }
  std::string phase_;
};

class PhaseFailures : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
};

TEST_P(PhaseFailures, AreLoggedWithThePhasesNameAndTheFrameGoesOn) {
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  world.Engine().CreateEntity("thrower").AddComponent<Thrower>(GetParam());
  world.Engine().CreateEntity("recorder").AddComponent<Recorder>();
  world.RunFrames(2);
  const std::vector<std::string> errors = world.Log().Texts(engine::LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  // Only the first error is compared, since a phase that runs every frame can throw in both
  // frames.
  EXPECT_EQ(errors[0], std::string("Thrower.") + GetParam() + " failed: boom");
  // LateUpdate is the last component phase, so two entries show that both frames got past the
  // failing phase.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.LateUpdate"), 2) << "the other components' frames go on";
}

// The parameter doubles as the test name, which works because gtest accepts letters and digits
// there and these are plain words.
INSTANTIATE_TEST_SUITE_P(EveryPhase, PhaseFailures,
                         ::testing::Values("Awake", "Start", "FixedUpdate", "Update", "LateUpdate"),
                         [](const auto& phase) { return std::string(phase.param); });

// An override that calls the base version keeps its phase, in every phase.
TEST_F(FrameOrder, AnOverrideCallingTheBaseKeepsBeingCalled) {
  struct CallsBase : engine::Component {
    int fixed = 0, updates = 0, late = 0;
    void FixedUpdate() override {
      Component::FixedUpdate();
      ++fixed;
    }
    void Update() override {
      Component::Update();
      ++updates;
    }
    void LateUpdate() override {
      Component::LateUpdate();
      ++late;
    }
  };
  // A class between the component and the base that overrides counts too.
  struct Derived : CallsBase {};
  TestWorld world(TestWorld::Options{.frameTime = 0.016f});
  auto& direct = world.Engine().CreateEntity().AddComponent<CallsBase>();
  auto& derived = world.Engine().CreateEntity().AddComponent<Derived>();
  world.RunFrames(3);
  for (const CallsBase* c : std::vector<const CallsBase*>{&direct, &derived}) {
    EXPECT_EQ(c->fixed, 3);
    EXPECT_EQ(c->updates, 3);
    EXPECT_EQ(c->late, 3);
  }
}

class Spawner : public engine::Component {
 public:
  void Update() override {
    // Spawns once only, so the calls of the next frame come from a single child.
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
    // -1 would mean that Awake never ran, and 0 that it ran before the template set value.
    int seenAtAwake = -1;
    void Awake() override { seenAtAwake = value; }
  };
  TestWorld world;
  // Instantiate runs the lambda before Awake; with a plain AddComponent on an active entity, Awake
  // would run before the assignment.
  auto& e = world.Engine().Instantiate([](engine::Entity& en) { en.AddComponent<Configured>().value = 7; }, {1, 2, 0});
  EXPECT_EQ(e.GetComponent<Configured>()->seenAtAwake, 7);
  EXPECT_EQ(e.GetTransform().Position(), (engine::Vector3{1, 2, 0}));
}

struct StepCase {
  const char* name;
  float frameTime;
  float timeScale;
  int frames;
  // Whole 0.016 s steps that fit into the scaled and capped time of all frames together. What a
  // frame leaves over is carried on: at 1/60 s about 0.00067 s remains each time, which makes 2
  // extra steps in 60 frames, so 62.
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

// Half speed adds 0.008 s a frame, so a step comes every second frame: 5 in 10. The 1 s frame
// counts as 0.1 s, and 0.1 / 0.016 = 6.25 gives 6 steps.
INSTANTIATE_TEST_SUITE_P(Engine, FixedSteps,
                         ::testing::Values(StepCase{"one step a frame", 0.016f, 1.0f, 10, 10},
                                           StepCase{"a second holds 62 steps of 16 ms", 1.0f / 60, 1.0f, 60, 62},
                                           StepCase{"two a frame", 0.032f, 1.0f, 5, 10},
                                           StepCase{"half speed", 0.016f, 0.5f, 10, 5},
                                           StepCase{"paused, no steps at all", 0.016f, 0.0f, 10, 0},
                                           StepCase{"a long frame is capped at 0.1 s", 1.0f, 1.0f, 1, 6}),
                         testing_support::NamedCase{});

TEST(Time, DeltaIsScaledAndCappedUnscaledIsNot) {
  TestWorld world(TestWorld::Options{.frameTime = 0.5f});
  world.Engine().Clock().timeScale = 0.5f;
  world.RunFrames(1);
  // The cap comes before the scale: 0.5 s becomes 0.1 s, and times 0.5 that is 0.05. The other way
  // round, 0.25 s would be capped to 0.1.
  EXPECT_FLOAT_EQ(world.Engine().Clock().deltaTime, 0.05f);
  EXPECT_FLOAT_EQ(world.Engine().Clock().unscaledDeltaTime, 0.5f);
  EXPECT_EQ(world.Engine().Clock().frameCount, 1);
}

}  // namespace
