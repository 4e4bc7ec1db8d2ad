/*
 * Runs particle systems frame by frame in a TestWorld and checks how many particles live, how they
 * move and when the entity goes away. A definition sets duration, lifetime and bursts in seconds,
 * which the tests turn into frames at 60 per second. With the Destroy stop action the entity, and
 * the component with it, disappears in mid-test, so life is checked through the entity id and not
 * the component. Randomness comes from the global generator, which the comparing tests seed before
 * they build their world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/ArgumentErrors.h"
#include "engine/core/Engine.h"
#include "engine/base/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "support/TestWorld.h"

namespace {
using engine::ParticleBurst;
using engine::ParticleStopAction;
using engine::ParticleSystem;
using engine::ParticleSystemDef;

class Particles : public ::testing::Test {
 protected:
  // One frame is 1/60 s.
  ParticleSystem& Make(ParticleSystemDef def, engine::Vector3 at = {}) {
    engine::Entity& e = world.Engine().CreateEntity("Particles");
    e.GetTransform().SetPosition(at);
    auto& ps = e.AddComponent<ParticleSystem>(std::move(def));
    // Only the latest system's id is kept, so Alive() answers for the last one made.
    id = e.Id();
    return ps;
  }
  // Works after the entity has gone, when the reference returned by Make may no longer be used.
  bool Alive() { return world.Engine().IsAlive(id); }

  testing_support::TestWorld world;
  engine::EntityId id;
};

TEST_F(Particles, FirstBurstCountCanBeReadChangedAndWrittenBack) {
  ParticleSystem& ps = Make({.startLifetime = 5.0f, .bursts = {{0.0f, 10}, {0.5f, 3}}});
  ASSERT_EQ(ps.BurstCount(), 2);
  ParticleBurst burst = ps.GetBurst(0);
  EXPECT_EQ(burst.count, 10);
  burst.count = 25;
  EXPECT_EQ(ps.GetBurst(0).count, 10) << "a read burst is a copy until written back";
  ps.SetBurst(0, burst);
  world.RunFrames(1);
  EXPECT_EQ(ps.ParticleCount(), 25);
  // 31 frames have now run, about 0.517 s, just past the second burst at 0.5 s. With a lifetime of
  // 5 s none of the first 25 has died, so the count is 25 + 3.
  world.RunFrames(30);
  EXPECT_EQ(ps.ParticleCount(), 28) << "the second burst fires half a second in";
}

TEST_F(Particles, BurstIndexOutsideTheListIsAnError) {
  ParticleSystem& ps = Make({.bursts = {{0.0f, 1}}});
  // The list holds one burst, so these are the nearest indexes on either side of the only valid
  // one, 0.
  for (int index : {-1, 1}) {
    try {
      (void)ps.GetBurst(index);
      FAIL() << "read at " << index;
    } catch (const engine::ArgumentOutOfRangeError& e) {
      EXPECT_EQ(e.ParamName(), "index");
    }
  }
  EXPECT_THROW(ps.SetBurst(2, {}), engine::ArgumentOutOfRangeError) << "only appending right after the last";
  // An index equal to the count appends. Index 2 above would have left a gap.
  ps.SetBurst(1, {0.2f, 4});
  EXPECT_EQ(ps.BurstCount(), 2);
}

TEST_F(Particles, StopActionDestroysTheEntityOnceTheDurationIsOverAndNoParticleIsLeft) {
  struct Case {
    float duration, lifetime;
    int aliveThrough, goneBy;  // frames
  };
  // Lifetimes shorter and longer than the duration: whichever ends last decides.
  for (const Case c : {Case{0.5f, 0.2f, 28, 32}, Case{0.2f, 0.5f, 28, 32}}) {
    ParticleSystem& ps = Make({.duration = c.duration, .startLifetime = c.lifetime, .bursts = {{0.0f, 5}},
                               .stopAction = ParticleStopAction::Destroy});
    world.RunFrames(c.aliveThrough);
    ASSERT_TRUE(Alive()) << "duration " << c.duration << ", lifetime " << c.lifetime;
    EXPECT_TRUE(ps.IsAlive());
    world.RunFrames(c.goneBy - c.aliveThrough);
    EXPECT_FALSE(Alive()) << "duration " << c.duration << ", lifetime " << c.lifetime;
  }
}

TEST_F(Particles, WithoutTheStopActionAFinishedSystemStays) {
  ParticleSystem& ps = Make({.duration = 0.1f, .startLifetime = 0.1f, .bursts = {{0.0f, 5}}});
  world.RunFrames(30);
  ASSERT_TRUE(Alive());
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_FALSE(ps.IsAlive());
  EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(Particles, StoppedSystemsWithTheStopActionGoWhenTheirParticlesDo) {
  // Without Stop() this system would last 10 s. The lifetime of 0.25 s is 15 frames, so the
  // particles still fly at frame 7 and are gone by frame 27.
  ParticleSystem& ps = Make({.duration = 10.0f, .startLifetime = 0.25f, .bursts = {{0.0f, 5}},
                             .stopAction = ParticleStopAction::Destroy});
  world.RunFrames(2);
  ps.Stop();
  world.RunFrames(5);
  EXPECT_TRUE(Alive()) << "its particles are still flying";
  world.RunFrames(20);
  EXPECT_FALSE(Alive());
}

TEST_F(Particles, NotPlayedOnAwakeEmitsNothingAndIsNeverDestroyed) {
  ParticleSystem& ps = Make({.playOnAwake = false, .bursts = {{0.0f, 5}}, .stopAction = ParticleStopAction::Destroy});
  // The system has no particles for 1.5 s, but since it was never started it does not count as
  // finished and the stop action does not fire.
  world.RunFrames(90);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(ps.ParticleCount(), 0);
  ps.Play();
  world.RunFrames(1);
  EXPECT_EQ(ps.ParticleCount(), 5);
}

TEST_F(Particles, LoopingSystemsBurstEveryCycle) {
  // Particles live 10 s, so none dies and the count is the total emitted: 4 cycles of 2. The stop
  // action is set to show that the end of a cycle is not the end of a looping system.
  ParticleSystem& ps = Make({.duration = 0.5f, .loop = true, .startLifetime = 10.0f, .bursts = {{0.0f, 2}},
                             .stopAction = ParticleStopAction::Destroy});
  world.RunFrames(95);  // a little over 1.5 s: cycles starting at 0, 0.5, 1 and 1.5 s
  EXPECT_EQ(ps.ParticleCount(), 8);
  EXPECT_TRUE(Alive());
}

TEST_F(Particles, RateOverTimeEmitsThatManyPerSecond) {
  ParticleSystem& ps = Make({.duration = 1.0f, .startLifetime = 10.0f, .rateOverTime = 30.0f});
  // 1.5 s pass but emission ends with the duration of 1 s, so about 30 particles are expected and
  // not 45. The tolerance of 1 allows for rounding at the edges.
  world.RunFrames(90);
  EXPECT_NEAR(ps.ParticleCount(), 30, 1);
}

TEST_F(Particles, ParticlesLeaveWithTheStartSpeedAndFallWithTheGravityModifier) {
  ParticleSystem& ps = Make({.startSpeed = 3.0f, .startLifetime = 5.0f, .gravityModifier = 0.5f,
                             .bursts = {{0.0f, 20}}},
                            {1.0f, 2.0f, 0.0f});
  world.Engine().Physics().SetGravity({0.0f, -10.0f});
  world.RunFrames(1);
  const float dt = 1.0f / 60.0f;
  for (const ParticleSystem::Particle& p : ps.Particles()) {
    EXPECT_NEAR(p.velocity.Magnitude(), 3.0f, 1e-4f) << "a new particle has not been pulled yet";
    EXPECT_EQ(p.position, (engine::Vector2{1.0f, 2.0f})) << "particles start at the entity";
  }
  // A copy, because the system goes on changing its own particles. Comparing by index below relies
  // on none dying, which holds as about 1 s runs out of a 5 s lifetime.
  const std::vector<ParticleSystem::Particle> start = ps.Particles();
  world.RunFrames(60);
  for (std::size_t i = 0; i < start.size(); ++i) {
    const ParticleSystem::Particle& p = ps.Particles()[i];
    EXPECT_NEAR(p.velocity.x, start[i].velocity.x, 1e-4f);
    // Half of 10 over 60 frames of 1/60 s takes 5 units per second off the upward speed.
    EXPECT_NEAR(p.velocity.y, start[i].velocity.y - 0.5f * 10.0f * 60.0f * dt, 1e-3f) << "half of gravity, for 1 s";
  }
}

TEST_F(Particles, StandStillWhileTimeIsStopped) {
  ParticleSystem& ps = Make({.duration = 0.2f, .startLifetime = 0.2f, .bursts = {{0.0f, 4}},
                             .stopAction = ParticleStopAction::Destroy});
  world.RunFrames(1);
  engine::Time::SetTimeScale(0.0f);
  // 120 frames would be 2 s, ten times both duration and lifetime, so anything that ignored the
  // time scale would have ended here.
  world.RunFrames(120);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(ps.ParticleCount(), 4);
  engine::Time::SetTimeScale(1.0f);
  world.RunFrames(30);
  EXPECT_FALSE(Alive());
}

// The same seed gives the same particles; another seed, others.
// The particle count after each frame, -1 once the entity has gone, and
// what the global generator gives next.
struct Trace {
  std::vector<int> counts;
  int nextRandom;
};

Trace RunFor(const ParticleSystemDef& def, bool drawn, int frames) {
  // Seeded before the world is built, so the drawn and undrawn runs start from the same generator
  // state.
  engine::Random::InitState(11);
  testing_support::TestWorld world{testing_support::TestWorld::Options{.framesDrawn = drawn}};
  engine::Entity& e = world.Engine().CreateEntity("Particles");
  e.GetTransform().SetPosition({3, 4, 0});
  auto& ps = e.AddComponent<ParticleSystem>(def);
  const engine::EntityId id = e.Id();
  Trace trace;
  for (int i = 0; i < frames; ++i) {
    world.RunFrames(1);
    // The entity is checked first because ps refers to a component that goes with it.
    trace.counts.push_back(world.Engine().IsAlive(id) ? ps.ParticleCount() : -1);
  }
  // One more draw reveals whether the runs used up the same random numbers. If the undrawn one
  // skipped some, its next value would almost surely differ.
  trace.nextRandom = engine::Random::Range(0, 1 << 30);
  return trace;
}

TEST(ParticlesUndrawn, AnEngineThatDrawsNothingAgesAndEndsItsParticlesFrameForFrameAsOneThatDraws) {
  // Such an engine leaves out where particles go; how many live, when the
  // system ends and its entity goes, and what the global generator gives
  // afterwards are the same.
  const ParticleSystemDef defs[] = {
      {.duration = 0.5f, .startLifetime = 0.2f, .bursts = {{0.0f, 5}, {0.3f, 2}},
       .stopAction = ParticleStopAction::Destroy},
      {.duration = 0.2f, .startLifetime = 0.5f, .gravityModifier = 1.0f, .rateOverTime = 40.0f,
       .bursts = {{0.1f, 3}}, .stopAction = ParticleStopAction::Destroy},
      {.duration = 0.25f, .loop = true, .startLifetime = 0.4f, .bursts = {{0.0f, 2}}}};
  // The first system ends by its duration and the second by its last particles, while the third
  // loops and does not end in the 90 frames.
  for (std::size_t i = 0; i < std::size(defs); ++i) {
    const Trace drawn = RunFor(defs[i], true, 90);
    const Trace undrawn = RunFor(defs[i], false, 90);
    EXPECT_EQ(undrawn.counts, drawn.counts) << "system " << i;
    EXPECT_EQ(undrawn.nextRandom, drawn.nextRandom) << "system " << i;
  }
  // Guards the comparison itself: without a -1 at the end, equal counts would say nothing about
  // when the entity is destroyed.
  EXPECT_EQ(RunFor(defs[0], true, 90).counts.back(), -1) << "the first system ends within the frames watched";
}

std::vector<ParticleSystem::Particle> RunSeeded(std::uint64_t seed) {
  engine::Random::InitState(seed);
  testing_support::TestWorld world;
  auto& ps = world.Engine().CreateEntity("Particles").AddComponent<ParticleSystem>(
      ParticleSystemDef{.startLifetime = 5.0f, .gravityModifier = 1.0f, .bursts = {{0.0f, 12}}});
  world.RunFrames(20);
  // Returned by value, since the world and its particles are gone when the function ends.
  return ps.Particles();
}

TEST(ParticleDeterminism, SeededRunsRepeat) {
  const auto a = RunSeeded(7), b = RunSeeded(7), c = RunSeeded(8);
  ASSERT_EQ(a.size(), 12u);
  ASSERT_EQ(b.size(), a.size());
  bool anyDifferent = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position) << "particle " << i;
    EXPECT_EQ(a[i].velocity, b[i].velocity) << "particle " << i;
    // One differing velocity is enough. Gravity is the same in all runs, so a difference must come
    // from the seeded start.
    anyDifferent = anyDifferent || !(a[i].velocity == c[i].velocity);
  }
  EXPECT_TRUE(anyDifferent);
}

TEST(ParticleDeterminism, TwoSystemsScatterDifferently) {
  testing_support::TestWorld world;
  auto make = [&] {
    return &world.Engine().CreateEntity("P").AddComponent<ParticleSystem>(
        ParticleSystemDef{.startLifetime = 5.0f, .bursts = {{0.0f, 3}}});
  };
  ParticleSystem* first = make();
  ParticleSystem* second = make();
  world.RunFrames(1);
  // Both systems have equal definitions and burst in the same frame. If each started from the same
  // seed, their first particles would match.
  EXPECT_FALSE(first->Particles()[0].velocity == second->Particles()[0].velocity);
}

}  // namespace
