/*
 * Pins down which components get their phase calls in a frame, and in what order, when the set
 * changes between or during frames. Named and Tint write each call as text to the vector behind
 * g_log, and the tests compare it with an exact sequence. The table lets the actor of a small
 * World make a change in the second frame and reads the log of that frame and the next. Later
 * tests cover start order, drawing-only components and a PhaseList by itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/PhaseList.h"
#include "support/CaseName.h"
#include "support/TestWorld.h"

// The frame visits only the components that have work in a phase. These
// tests change those lists from inside the phases on purpose: what a
// component does to another during Update decides, as it always has,
// whether the other still takes part in that same Update.
namespace {
using testing_support::TestWorld;

// Borrowed, not owned: a test points it at its own vector before any frame runs and resets it
// afterwards. The components write through it without a null check.
std::vector<std::string>* g_log = nullptr;

struct Named : engine::Component {
  explicit Named(std::string n) : name(std::move(n)) {}
  void Start() override { g_log->push_back(name + ".Start"); }
  void Update() override {
    g_log->push_back(name + ".Update");
    // The log line above comes before the hook, so the actor's Update shows even in the frame
    // where it disables itself.
    if (onUpdate) onUpdate();
  }
  std::string name;
  std::function<void()> onUpdate;
};

// Three components in creation order: early, actor, late. The actor does
// something to one of the others in the second frame's Update.
struct World {
  // Members are initialized in the order declared, so the world must come first, and the entities
  // are created as parked, early, actor, late. Reordering these lines would change who is ahead of
  // the actor and who is behind it.
  TestWorld world{TestWorld::Options{.frameTime = 0.016f}};
  engine::Entity& parkedInactive = world.Engine().CreateEntity("parked");
  Named& early = Add("early");
  Named& actor = Add("actor");
  Named& late = Add("late");

  World() { parkedInactive.SetActive(false); }
  Named& Add(const char* name) { return world.Engine().CreateEntity(name).AddComponent<Named>(name); }
};

struct ReentryCase {
  const char* name;
  // May be null when the case needs no preparation; the test checks before calling it.
  std::function<void(World&)> before;  // before the second frame
  std::function<void(World&)> act;     // by the actor, inside the second frame's Update
  std::vector<std::string> secondFrame;
  std::vector<std::string> thirdFrame;
};

// The log belongs to the fixture, so it outlives the World made in the test body, and the pointer
// is reset even after a failed check.
class PhaseReentry : public ::testing::TestWithParam<ReentryCase> {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
};

TEST_P(PhaseReentry, AChangeDuringUpdateTakesEffectWhereTheWalkHasNotBeen) {
  const ReentryCase& c = GetParam();
  World w;
  // The first frame gets the three Start calls out of the way. The log is cleared before the
  // second, so that one shows only what follows from the change.
  w.world.RunFrames(1);
  if (c.before) c.before(w);
  // The change must happen once: the actor updates again in the third frame, and making another
  // component there, for example, would spoil the expected log.
  bool acted = false;
  w.actor.onUpdate = [&] {
    if (!acted) c.act(w);
    acted = true;
  };
  log.clear();
  w.world.RunFrames(1);
  EXPECT_EQ(log, c.secondFrame);
  log.clear();
  w.world.RunFrames(1);
  EXPECT_EQ(log, c.thirdFrame);
}

// The walk goes early, actor, late. A change to late is still ahead of the actor and counts in the
// same Update; a change to early is behind it and waits a frame. A component made during the
// second frame logs nothing there; in the third its Start comes before the Updates, and its own
// Update comes last because it was created last.
INSTANTIATE_TEST_SUITE_P(
    Engine, PhaseReentry,
    ::testing::Values(
        ReentryCase{"disabling_one_ahead_skips_it_at_once", nullptr, [](World& w) { w.late.SetEnabled(false); },
                    {"early.Update", "actor.Update"},
                    {"early.Update", "actor.Update"}},
        ReentryCase{"enabling_one_ahead_updates_it_in_the_same_walk",
                    [](World& w) { w.late.SetEnabled(false); }, [](World& w) { w.late.SetEnabled(true); },
                    {"early.Update", "actor.Update", "late.Update"},
                    {"early.Update", "actor.Update", "late.Update"}},
        ReentryCase{"enabling_one_behind_waits_for_the_next_frame",
                    [](World& w) { w.early.SetEnabled(false); }, [](World& w) { w.early.SetEnabled(true); },
                    {"actor.Update", "late.Update"},
                    {"early.Update", "actor.Update", "late.Update"}},
        ReentryCase{"off_and_on_again_ahead_is_updated_once", nullptr,
                    [](World& w) {
                      // Late leaves and rejoins while the walk is still at the actor, and must be
                      // met neither twice nor not at all.
                      w.late.SetEnabled(false);
                      w.late.SetEnabled(true);
                    },
                    {"early.Update", "actor.Update", "late.Update"},
                    {"early.Update", "actor.Update", "late.Update"}},
        ReentryCase{"the_actor_disabling_itself_leaves_the_rest", nullptr,
                    [](World& w) { w.actor.SetEnabled(false); },
                    {"early.Update", "actor.Update", "late.Update"},
                    {"early.Update", "late.Update"}},
        ReentryCase{"deactivating_an_entity_ahead_skips_it", nullptr,
                    [](World& w) { w.late.GetEntity().SetActive(false); },
                    {"early.Update", "actor.Update"},
                    {"early.Update", "actor.Update"}},
        ReentryCase{"destroying_one_ahead_skips_it_at_once", nullptr,
                    [](World& w) { w.world.Engine().Destroy(w.late.Id()); },
                    {"early.Update", "actor.Update"},
                    {"early.Update", "actor.Update"}},
        ReentryCase{"moving_one_under_an_inactive_parent_skips_it", nullptr,
                    [](World& w) { w.late.GetEntity().GetTransform().SetParent(w.parkedInactive.Id()); },
                    {"early.Update", "actor.Update"},
                    {"early.Update", "actor.Update"}},
        ReentryCase{"moving_one_out_from_under_an_inactive_parent_updates_it",
                    [](World& w) { w.late.GetEntity().GetTransform().SetParent(w.parkedInactive.Id()); },
                    [](World& w) { w.late.GetEntity().GetTransform().SetParent({}); },
                    {"early.Update", "actor.Update", "late.Update"},
                    {"early.Update", "actor.Update", "late.Update"}},
        ReentryCase{"a_component_made_now_starts_next_frame", nullptr,
                    [](World& w) { w.Add("made"); },
                    {"early.Update", "actor.Update", "late.Update"},
                    {"made.Start", "early.Update", "actor.Update", "late.Update", "made.Update"}}),
    testing_support::NamedCase{});

TEST(PhaseLists, StartsFollowCreationOrderWhateverOrderTheComponentsWoke) {
  std::vector<std::string> log;
  g_log = &log;
  {
    // The inner block ends the world before g_log is reset, so its components cannot log through a
    // null pointer.
    TestWorld world(TestWorld::Options{.frameTime = 0.016f});
    auto& parent = world.Engine().CreateEntity("parent");
    parent.SetActive(false);
    auto& first = world.Engine().CreateEntity("first");
    first.GetTransform().SetParent(parent.Id());
    first.AddComponent<Named>("first");  // asleep: its parent is inactive
    auto& waker = world.Engine().CreateEntity("waker").AddComponent<Named>("waker");
    world.Engine().CreateEntity("last").AddComponent<Named>("last");
    // Waker and last start in this frame while first sleeps. The next frame therefore holds a
    // single Start, that of first, and its Update still comes ahead of the others although it woke
    // last.
    world.RunFrames(1);
    parent.SetActive(true);  // wakes "first", made before the others
    log.clear();
    // Named builds its text from the name at the time of the call, so the new name appears in the
    // next frame's log.
    waker.name = "waker-again";
    world.RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first.Start", "first.Update", "waker-again.Update", "last.Update"}));
  }
  g_log = nullptr;
}

// What only shapes the picture sits out the frames of an engine that never
// draws one; the rest of its life goes on, and in an engine that draws it
// takes part as any component does.
struct Tint : engine::Component {
  // In an engine that draws nothing, the expected log keeps Start and OnDestroy but loses
  // FixedUpdate, Update and LateUpdate.
  static constexpr bool kDrawingOnly = true;
  void Start() override { g_log->push_back("tint.Start"); }
  void FixedUpdate() override { g_log->push_back("tint.FixedUpdate"); }
  void Update() override { g_log->push_back("tint.Update"); }
  void LateUpdate() override { g_log->push_back("tint.LateUpdate"); }
  void OnDestroy() override { g_log->push_back("tint.OnDestroy"); }
};

TEST(PhaseLists, DrawingOnlyComponentsSitOutTheFramesOfAnEngineThatDrawsNone) {
  for (const bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "frames drawn" : "no frame drawn");
    std::vector<std::string> log;
    g_log = &log;
    {
      TestWorld world(TestWorld::Options{.frameTime = 0.016f, .framesDrawn = drawn});
      engine::Entity& e = world.Engine().CreateEntity("tinted");
      e.AddComponent<Tint>();
      e.AddComponent<Named>("plain");
      world.RunFrames(2);
      world.Engine().Destroy(e.Id());
      // One more frame after the request lets the destruction be carried out; the expected log
      // shows no further phase calls in it.
      world.RunFrames(1);
    }
    g_log = nullptr;
    // When drawn, each of the two frames gives one FixedUpdate, both Updates in the order the
    // components were added, then one LateUpdate. Plain shows only Start and Update because Named
    // overrides no other phase.
    const std::vector<std::string> expected =
        drawn ? std::vector<std::string>{"tint.Start", "plain.Start", "tint.FixedUpdate", "tint.Update", "plain.Update",
                                         "tint.LateUpdate", "tint.FixedUpdate", "tint.Update", "plain.Update",
                                         "tint.LateUpdate", "tint.OnDestroy"}
              : std::vector<std::string>{"tint.Start", "plain.Start", "plain.Update", "plain.Update", "tint.OnDestroy"};
    EXPECT_EQ(log, expected);
  }
}

TEST(PhaseLists, AWalkVisitsJoinersAheadOfItAndSkipsLeavers) {
  // Stand-ins: the list never touches a component, it only hands it back.
  std::vector<engine::Component*> c(6);
  // Made-up addresses, 16 for the first up to 96 for the last: distinct and not null, but never to
  // be dereferenced.
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = reinterpret_cast<engine::Component*>(16 * (i + 1));
  engine::PhaseList list;
  for (std::uint64_t order : {1, 3, 4}) list.Add(c[order], order);
  std::vector<engine::Component*> visited;
  // The bound includes its own value, so order 5 added on the way is still visited. From 1, 3, 4
  // the walk stands at 1 when 2 and 5 join ahead, 0 joins behind and 4 leaves, which gives 1, 2,
  // 3, 5.
  list.Walk(5, [&](engine::Component* x) {
    visited.push_back(x);
    if (x == c[1]) {
      list.Add(c[2], 2);     // ahead: visited in this walk
      list.Add(c[0], 0);     // behind: waits
      list.Remove(c[4], 4);  // ahead: skipped
      list.Add(c[5], 5);     // ahead, within the bound
    }
  });
  EXPECT_EQ(visited, (std::vector<engine::Component*>{c[1], c[2], c[3], c[5]}));
  visited.clear();
  list.Walk(5, [&](engine::Component* x) { visited.push_back(x); });
  EXPECT_EQ(visited, (std::vector<engine::Component*>{c[0], c[1], c[2], c[3], c[5]})) << "merged in order after the walk";
  // Three at first, three added and one removed leave five.
  EXPECT_EQ(list.Size(), 5u);
}

}  // namespace
