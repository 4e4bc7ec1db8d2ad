// One engine frame of a game-like scene beside the bare Box2D step of the
// same world, in one run. The scene: walls, N static platform pieces in rows
// with holes, and four bouncing balls with a component that counts landings,
// as the game's ball does. The reference builds the same bodies straight on
// b2World and only steps it. Both put the balls back every 4 s of game time
// so that they keep falling and bouncing rather than coming to rest.
//
// The counters give the engine's time per frame, the fixed steps a frame ran
// (a frame of 1/60 s holds about 1.04 steps of 0.016 s) and the bare step's
// time; bench/run divides the frame by the steps it holds. Goal: a frame at
// most 1.5 times the bare Box2D work it contains, so the frame loop, the
// transform sync and the contact dispatch together cost at most half of
// what physics itself does.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <array>
#include <chrono>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {
using namespace engine;

constexpr float kStep = 0.016f;
constexpr int kBalls = 4;
constexpr int kPiecesPerRow = 6;
constexpr float kWallX = 2.8f;
constexpr float kPieceWidth = 0.8f;
constexpr float kPieceHeight = 0.25f;
constexpr float kBallRadius = 0.25f;
constexpr float kBallBounce = 0.6f;

// Platform piece centres: rows 1.6 apart going down, each with one hole that
// moves from row to row.
std::vector<b2Vec2> Pieces(int count) {
  std::vector<b2Vec2> out;
  for (int i = 0; static_cast<int>(out.size()) < count; ++i) {
    const int row = i / kPiecesPerRow;
    const int piece = i % kPiecesPerRow;
    if (piece == (row * 7 + 2) % kPiecesPerRow) continue;  // the hole
    out.push_back({-kWallX + 0.5f + 0.92f * static_cast<float>(piece), -1.6f * static_cast<float>(row)});
  }
  return out;
}

b2Vec2 BallStart(int i) { return {-1.5f + 1.0f * static_cast<float>(i), 2.0f}; }

class LandingCounter : public Component {
 public:
  void FixedUpdate() override { ++steps; }
  void OnCollisionEnter2D(const Collision2D& c) override {
    if (c.relativeVelocity.y > 0.5f) ++landings;
  }
  long steps = 0;
  long landings = 0;
};

void BM_EngineFrame(benchmark::State& state) {
  Log::Init(LogLevel::Off);
  EngineConfig config;
  config.fixedFrameTime = 1.0f / 60.0f;
  config.fixedDeltaTime = kStep;
  Engine e(config);

  for (float x : {-kWallX, kWallX}) {
    Entity& wall = e.CreateEntity("Wall");
    wall.GetTransform().SetPosition({x, 0, 0});
    wall.AddComponent<EdgeCollider2D>().SetPoints({{0, 5}, {0, -200}});
  }
  for (const b2Vec2& p : Pieces(static_cast<int>(state.range(0)))) {
    Entity& piece = e.CreateEntity("Platform");
    piece.GetTransform().SetPosition({p.x, p.y, 0});
    piece.AddComponent<BoxCollider2D>(Vector2{kPieceWidth, kPieceHeight});
  }
  std::array<Rigidbody2D*, kBalls> balls{};
  std::array<LandingCounter*, kBalls> counters{};
  for (int i = 0; i < kBalls; ++i) {
    Entity& ball = e.CreateEntity("Ball");
    ball.GetTransform().SetPosition({BallStart(i).x, BallStart(i).y, 0});
    balls[static_cast<std::size_t>(i)] = &ball.AddComponent<Rigidbody2D>();
    auto& collider = ball.AddComponent<CircleCollider2D>(kBallRadius);
    collider.SetMaterial({.bounciness = kBallBounce, .friction = 0.4f});
    counters[static_cast<std::size_t>(i)] = &ball.AddComponent<LandingCounter>();
  }
  e.RunFrames(90);  // Start, and the first landings before timing begins

  const long stepsBefore = counters[0]->steps;
  long frames = 0;
  double totalNs = 0.0;
  for (auto _ : state) {
    if (++frames % 240 == 0) {
      for (int i = 0; i < kBalls; ++i) {
        balls[static_cast<std::size_t>(i)]->SetPosition({BallStart(i).x, BallStart(i).y});
        balls[static_cast<std::size_t>(i)]->SetVelocity({0, 0});
        // A ball at rest has gone to sleep, and moving it does not wake it.
        balls[static_cast<std::size_t>(i)]->Body()->SetAwake(true);
      }
    }
    const auto start = std::chrono::steady_clock::now();
    e.RunFrame();
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  long landings = 0;
  for (const LandingCounter* c : counters) landings += c->landings;
  if (landings == 0) state.SkipWithError("the balls never landed");
  const double n = static_cast<double>(state.iterations());
  state.counters["ns_per_frame"] = totalNs / n;
  state.counters["steps_per_frame"] = static_cast<double>(counters[0]->steps - stepsBefore) / n;
  state.counters["landings"] = static_cast<double>(landings);
}
BENCHMARK(BM_EngineFrame)->Arg(60)->Arg(240)->Unit(benchmark::kMicrosecond);

void BM_BareBox2DStep(benchmark::State& state) {
  b2World world({0.0f, -9.81f});
  b2BodyDef staticDef;
  for (float x : {-kWallX, kWallX}) {
    staticDef.position.Set(x, 0);
    b2Body* wall = world.CreateBody(&staticDef);
    b2EdgeShape edge;
    edge.SetTwoSided({0, 5}, {0, -200});
    wall->CreateFixture(&edge, 0.0f);
  }
  for (const b2Vec2& p : Pieces(static_cast<int>(state.range(0)))) {
    staticDef.position = p;
    b2Body* piece = world.CreateBody(&staticDef);
    b2PolygonShape box;
    box.SetAsBox(kPieceWidth / 2, kPieceHeight / 2);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 1.0f;
    fd.friction = 0.4f;
    piece->CreateFixture(&fd);
  }
  std::array<b2Body*, kBalls> balls{};
  for (int i = 0; i < kBalls; ++i) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.fixedRotation = true;
    bd.position = BallStart(i);
    balls[static_cast<std::size_t>(i)] = world.CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = kBallRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 1.0f;
    fd.friction = 0.4f;
    fd.restitution = kBallBounce;
    fd.restitutionThreshold = 0.5f;
    balls[static_cast<std::size_t>(i)]->CreateFixture(&fd);
  }
  for (int i = 0; i < 94; ++i) world.Step(kStep, 8, 3);

  long steps = 0;
  double totalNs = 0.0;
  for (auto _ : state) {
    // 250 steps of 0.016 s: the same 4 s of game time as the engine's 240 frames.
    if (++steps % 250 == 0) {
      for (int i = 0; i < kBalls; ++i) {
        balls[static_cast<std::size_t>(i)]->SetTransform(BallStart(i), 0.0f);
        balls[static_cast<std::size_t>(i)]->SetLinearVelocity({0, 0});
        balls[static_cast<std::size_t>(i)]->SetAwake(true);
      }
    }
    const auto start = std::chrono::steady_clock::now();
    world.Step(kStep, 8, 3);
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ns_per_step"] = totalNs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareBox2DStep)->Arg(60)->Arg(240)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
