/*
 * Checks that one KeptLookup, asked again and again, keeps giving what a fresh search of the
 * engine gives. Each table row gets its own world: MakeBalls sets the stage, the lookup is asked
 * so that it holds an answer, the row changes the world, and the lookup is asked again at once and
 * a frame later. The last test asks one lookup about two engines in turn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "support/TestWorld.h"
#include "engine/core/KeptLookup.h"

namespace {
using testing_support::TestWorld;

struct Ball : engine::Component {};
struct Other : engine::Component {};

// A world with a ball on an inactive entity made first, and the ball the
// lookup finds and keeps.
struct Balls {
  Ball* asleep = nullptr;
  Ball* found = nullptr;
};

// Creation order matters here: the sleeping ball comes before the found one, so waking it must
// change the answer, while a ball added later must not.
Balls MakeBalls(engine::Engine& e) {
  Balls b;
  engine::Entity& sleeping = e.CreateEntity("asleep");
  b.asleep = &sleeping.AddComponent<Ball>();
  sleeping.SetActive(false);
  b.found = &e.CreateEntity("ball").AddComponent<Ball>();
  return b;
}

// After each change the kept answer is the one a fresh lookup gives.
TEST(KeptLookup, FollowsWhatItWasFoundFrom) {
  struct Case {
    std::string name;
    // Changes the world; gives the ball a lookup must now find (or null).
    std::function<Ball*(TestWorld&, const Balls&)> change;
  };
  const Case cases[] = {
      {"nothing changed", [](TestWorld&, const Balls& b) { return b.found; }},
      {"an unrelated component added",
       [](TestWorld& w, const Balls& b) {
         w.Engine().CreateEntity("other").AddComponent<Other>();
         return b.found;
       }},
      {"a later ball added", [](TestWorld& w, const Balls& b) {
         w.Engine().CreateEntity("later").AddComponent<Ball>();
         return b.found;
       }},
      {"the ball destroyed, asked at once",
       [](TestWorld& w, const Balls& b) -> Ball* {
         w.Engine().Destroy(b.found->GetEntity().Id());
         return nullptr;
       }},
      {"the ball respawned: destroyed, a frame, made again",
       [](TestWorld& w, const Balls& b) {
         w.Engine().Destroy(b.found->GetEntity().Id());
         w.RunFrames(1);
         // The lookup is not asked between the destruction and this new ball, so it has to go
         // straight from the old answer to the new one.
         return &w.Engine().CreateEntity("again").AddComponent<Ball>();
       }},
      {"the ball's entity deactivated",
       [](TestWorld&, const Balls& b) -> Ball* {
         b.found->GetEntity().SetActive(false);
         return nullptr;
       }},
      {"the ball put under an inactive parent",
       [](TestWorld& w, const Balls& b) -> Ball* {
         engine::Entity& parent = w.Engine().CreateEntity("parent");
         parent.SetActive(false);
         // The ball's own entity is not switched off; only its parent is inactive, so the change
         // lies higher up the hierarchy.
         b.found->GetEntity().GetTransform().SetParent(parent.Id(), false);
         return nullptr;
       }},
      {"the earlier ball woken",
       [](TestWorld&, const Balls& b) {
         b.asleep->GetEntity().SetActive(true);
         return b.asleep;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    engine::Engine& e = world.Engine();
    const Balls balls = MakeBalls(e);
    engine::KeptLookup<Ball> lookup;
    // Asking before the change gives the lookup something to keep. Without this call the later
    // ones would be first searches and could not show a stale answer.
    ASSERT_EQ(lookup.Get(e), balls.found);
    world.RunFrames(1);
    ASSERT_EQ(lookup.Get(e), balls.found) << "a frame changes nothing";
    Ball* const expected = c.change(world, balls);
    EXPECT_EQ(lookup.Get(e), expected);
    // The row's own expectation and the engine's search are both compared, by address only, so a
    // destroyed ball is not read.
    EXPECT_EQ(lookup.Get(e), e.FindObjectOfType<Ball>());
    world.RunFrames(1);
    EXPECT_EQ(lookup.Get(e), e.FindObjectOfType<Ball>()) << "and a frame on";
  }
}

// One kept lookup asked of another engine (a test's second world) answers
// for that engine.
TEST(KeptLookup, AnswersForTheEngineAsked) {
  TestWorld first;
  TestWorld second;
  Ball& inFirst = first.Engine().CreateEntity("a").AddComponent<Ball>();
  Ball& inSecond = second.Engine().CreateEntity("b").AddComponent<Ball>();
  engine::KeptLookup<Ball> lookup;
  EXPECT_EQ(lookup.Get(first.Engine()), &inFirst);
  EXPECT_EQ(lookup.Get(second.Engine()), &inSecond);
  // Back to the first engine, to show that the second answer did not stick.
  EXPECT_EQ(lookup.Get(first.Engine()), &inFirst);
}

}  // namespace
