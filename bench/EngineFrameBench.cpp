// The engine's frame against the bare Box2D steps it holds, in one run. The
// world: a floor and two walls, 100 dynamic boxes dropped in staggered rows
// into the pit, and a bouncing ball on top, played for 5 s of game time.
// The engine plays it as the game does, in frames of 1/60 s with a fixed
// step of 0.016 s, with one component per body counting its fixed steps and
// landings; the reference builds the same bodies in the same order straight
// on b2World and steps it as many times as the engine did. Both must end
// with every body at the same place (checked after the timed runs), so the
// two did the same physics and the difference is the frame loop, the
// transform sync and the contact dispatch.
//
// bench/run divides the engine's CPU time by the reference's. Goal: at most
// 1.1, the frame's own work a tenth of the physics it drives.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/EngineAssembly.h"
#include "engine/base/Log.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {
using namespace engine;

constexpr float kStep = 0.016f;
constexpr int kFrames = 300;  // 5 s of 1/60 s frames
constexpr int kBoxes = 100;
constexpr float kBoxSize = 0.4f;
constexpr float kBallRadius = 0.3f;
constexpr float kBallBounce = 0.6f;
constexpr float kFriction = 0.4f;

struct StaticBox {
  b2Vec2 centre;
  b2Vec2 halfSize;
};
// The pit: a floor and two walls.
const StaticBox kPit[] = {{{0.0f, -0.5f}, {3.5f, 0.5f}}, {{-3.5f, 5.0f}, {0.25f, 6.0f}}, {{3.5f, 5.0f}, {0.25f, 6.0f}}};

// Ten rows of ten, every other row shifted by half a box so the pile topples.
b2Vec2 BoxStart(int i) {
  const int row = i / 10;
  const int column = i % 10;
  return {-2.5f + 0.55f * static_cast<float>(column) + (row % 2 != 0 ? 0.2f : 0.0f),
          0.6f + 0.6f * static_cast<float>(row)};
}
const b2Vec2 kBallStart{0.35f, 8.5f};

class StepCounter : public Component {
 public:
  void FixedUpdate() override { ++steps; }
  void OnCollisionEnter2D(const Collision2D& c) override {
    if (c.relativeVelocity.y > 0.5f) ++landings;
  }
  long steps = 0;
  long landings = 0;
};

struct Outcome {
  std::vector<b2Vec2> positions;  // the boxes in order, then the ball
  long steps = 0;
  long landings = 0;
};

// With `timer`, only the frames are timed, not building and tearing down.
Outcome PlayEngineWorld(benchmark::State* timer = nullptr) {
  EngineConfig config;
  config.fixedFrameTime = 1.0f / 60.0f;
  config.fixedDeltaTime = kStep;
  const std::unique_ptr<Engine> assembled = AssembleEngine(config);
  Engine& e = *assembled;
  for (const StaticBox& s : kPit) {
    Entity& wall = e.CreateEntity("Pit");
    wall.GetTransform().SetPosition({s.centre.x, s.centre.y, 0});
    wall.AddComponent<BoxCollider2D>(Vector2{2 * s.halfSize.x, 2 * s.halfSize.y});
  }
  std::vector<Rigidbody2D*> bodies;
  std::vector<StepCounter*> counters;
  auto addBody = [&](b2Vec2 at, auto&& addCollider) {
    Entity& body = e.CreateEntity("Body");
    body.GetTransform().SetPosition({at.x, at.y, 0});
    bodies.push_back(&body.AddComponent<Rigidbody2D>());
    addCollider(body);
    counters.push_back(&body.AddComponent<StepCounter>());
  };
  for (int i = 0; i < kBoxes; ++i)
    addBody(BoxStart(i), [](Entity& b) { b.AddComponent<BoxCollider2D>(Vector2{kBoxSize, kBoxSize}); });
  addBody(kBallStart, [](Entity& b) {
    b.AddComponent<CircleCollider2D>(kBallRadius).SetMaterial({.bounciness = kBallBounce, .friction = kFriction});
  });
  if (timer != nullptr) timer->ResumeTiming();
  e.RunFrames(kFrames);
  if (timer != nullptr) timer->PauseTiming();

  Outcome out;
  for (const Rigidbody2D* rb : bodies) out.positions.push_back({rb->Position().x, rb->Position().y});
  out.steps = counters.back()->steps;
  for (const StepCounter* c : counters) out.landings += c->landings;
  return out;
}

Outcome PlayBareWorld(long steps, benchmark::State* timer = nullptr) {
  b2World world({0.0f, -9.81f});
  for (const StaticBox& s : kPit) {
    b2BodyDef def;
    def.position = s.centre;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(s.halfSize.x, s.halfSize.y, {0, 0}, 0.0f);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 1.0f;
    fd.friction = kFriction;
    fd.restitutionThreshold = 0.5f;
    body->CreateFixture(&fd);
  }
  std::vector<b2Body*> bodies;
  auto addBody = [&](b2Vec2 at, const b2Shape& shape, float restitution) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;
    def.position = at;
    b2Body* body = world.CreateBody(&def);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1.0f;
    fd.friction = kFriction;
    fd.restitution = restitution;
    fd.restitutionThreshold = 0.5f;
    body->CreateFixture(&fd);
    bodies.push_back(body);
  };
  for (int i = 0; i < kBoxes; ++i) {
    b2PolygonShape box;
    box.SetAsBox(kBoxSize / 2, kBoxSize / 2, {0, 0}, 0.0f);
    addBody(BoxStart(i), box, 0.0f);
  }
  b2CircleShape ball;
  ball.m_radius = kBallRadius;
  addBody(kBallStart, ball, kBallBounce);
  if (timer != nullptr) timer->ResumeTiming();
  for (long i = 0; i < steps; ++i) world.Step(kStep, 8, 3);
  if (timer != nullptr) timer->PauseTiming();

  Outcome out;
  for (const b2Body* b : bodies) out.positions.push_back(b->GetPosition());
  out.steps = steps;
  return out;
}

// Empty when both worlds ended alike, else what differs.
std::string Compare(const Outcome& engineRun, const Outcome& bareRun) {
  if (engineRun.positions.size() != bareRun.positions.size()) return "the worlds hold different bodies";
  for (std::size_t i = 0; i < engineRun.positions.size(); ++i) {
    const b2Vec2 a = engineRun.positions[i];
    const b2Vec2 b = bareRun.positions[i];
    if (std::abs(a.x - b.x) > 1e-4f || std::abs(a.y - b.y) > 1e-4f)
      return "body " + std::to_string(i) + " ended elsewhere than in the bare Box2D world";
  }
  return {};
}

long EngineSteps() {
  static const long steps = PlayEngineWorld().steps;
  return steps;
}

void BM_EngineFrame(benchmark::State& state) {
  Log::Init(LogLevel::Off);
  Outcome last;
  for (auto _ : state) {
    state.PauseTiming();
    last = PlayEngineWorld(&state);
    state.ResumeTiming();
  }
  if (const std::string diff = Compare(last, PlayBareWorld(last.steps)); !diff.empty()) state.SkipWithError(diff.c_str());
  if (last.landings == 0) state.SkipWithError("nothing ever landed");
  state.counters["frames"] = kFrames;
  state.counters["steps"] = static_cast<double>(last.steps);
  state.counters["landings"] = static_cast<double>(last.landings);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_BareBox2DSteps(benchmark::State& state) {
  const long steps = EngineSteps();
  for (auto _ : state) {
    state.PauseTiming();
    benchmark::DoNotOptimize(PlayBareWorld(steps, &state));
    state.ResumeTiming();
  }
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_BareBox2DSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
