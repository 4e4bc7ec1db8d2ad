// The software renderer drawing a frame like the game's at 540 x 960: 40
// sprites (platform rows, walls, the ball), 3 captions and 30 particles.
// Goal: a frame in at most one eighth of the 16.7 ms frame budget (2.09 ms);
// the counters report the time per frame and its ratio to that budget.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/assembly/EngineAssembly.h"
#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/FontCache.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"

namespace {
using namespace engine;

// This is 16,700,000 / 8 = 2,087,500 ns, so a budget_ratio of 1.0 or less meets the goal.
constexpr double kBudgetNs = 16.7e6 / 8.0;

// Fills the engine with a scene of fixed sprite positions and returns the particle component, so
// that the caller can check its burst before timing.
ParticleSystem* BuildScene(Engine& e) {
  Entity& cam = e.CreateEntity("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>().orthographicSize = 5.0f;

  // Two walls, six platform rows of six pieces with a gap, the ball: 39 + 1.
  for (float x : {-2.7f, 2.7f}) {
    Entity& wall = e.CreateEntity("Wall");
    wall.GetTransform().SetPosition({x, 0, 0});
    wall.AddComponent<SpriteRenderer>(
        SpriteRendererDef{.color = Color::FromHex(0x30343c), .size = {0.2f, 10.0f}, .sortingOrder = -1});
  }
  for (int row = 0; row < 6; ++row) {
    for (int piece = 0; piece < 6; ++piece) {
      Entity& p = e.CreateEntity("Platform");
      // Centres 0.85 apart with pieces 0.8 wide leave gaps of 0.05. Even rows run from x = -2.2 to
      // 2.05 and odd rows sit 0.4 further right; y falls from 4.0 to -4.0 in steps of 1.6.
      p.GetTransform().SetPosition({-2.2f + 0.85f * static_cast<float>(piece) + (row % 2 ? 0.4f : 0.0f),
                                    4.0f - 1.6f * static_cast<float>(row), 0.0f});
      p.AddComponent<SpriteRenderer>(SpriteRendererDef{.shape = SpriteShape::RoundedRectangle,
                                                       .color = Color::FromHex(0x4fc3f7),
                                                       .size = {0.8f, 0.25f},
                                                       .cornerRadius = 0.08f});
    }
  }
  // The 39th sprite, after 2 walls and 36 pieces. Its sorting order of -2 puts it below the walls
  // at -1.
  e.CreateEntity("Filler").AddComponent<SpriteRenderer>(
      SpriteRendererDef{.color = Color::FromHex(0x202020, 0.5f), .size = {5.4f, 0.6f}, .sortingOrder = -2});
  Entity& ball = e.CreateEntity("Ball");
  ball.GetTransform().SetPosition({0.3f, 0.5f, 0});
  ball.AddComponent<SpriteRenderer>(
      SpriteRendererDef{.shape = SpriteShape::Circle, .color = Color::FromHex(0xffca28), .size = {0.5f, 0.5f},
                        .sortingOrder = 2});

  Entity& fx = e.CreateEntity("Sparks");
  fx.GetTransform().SetPosition({0.3f, 0.3f, 0});
  // One burst at time 0 gives all 30 particles, and the lifetime of 1000 s keeps them from
  // expiring in the 20 warm-up frames, about a third of a second.
  return &fx.AddComponent<ParticleSystem>(ParticleSystemDef{.duration = 1000.0f, .startSpeed = 1.5f,
                                                    .startLifetime = 1000.0f, .startSize = 0.08f,
                                                    .startColor = Color::FromHex(0xffffff, 0.8f),
                                                    .bursts = {{0.0f, 30}}, .sortingOrder = 3});
}

// The rectangle counts y down from the top, while Pin gets a y counted up from the bottom: the
// score, at y 40 and 80 high, lands at 960 - 40 - 80 = 840. The 960 must match the reference
// height set on the canvas.
Text& Caption(Engine& e, EntityId canvas, const char* text, RectF r, float size) {
  Entity& el = CreateUiElement(e, canvas, "Caption");
  el.GetComponent<RectTransform>()->Pin({0, 0}, {r.w, r.h}, {r.x, 960.0f - r.y - r.h});
  Text& t = el.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  return t;
}

// Builds and warms up the scene, then times drawing alone: the loop runs no engine frames, so the
// benchmark itself changes only the score text between iterations.
void BM_SoftwareRenderGameFrame(benchmark::State& state) {
  Log::Init(LogLevel::Warning);
  EngineConfig config;
  config.fixedFrameTime = 1.0f / 60.0f;
  const std::unique_ptr<Engine> assembled = AssembleEngine(config);
  Engine& e = *assembled;
  auto canvas = SoftwareCanvas::Create(540, 960);
  auto fonts = FontCache::Open();
  if (!canvas || !fonts) {
    state.SkipWithError("no software canvas or no font");
    return;
  }
  SdlPainter painter(canvas->Renderer(), fonts.get());
  RenderSystem render(e, painter);
  UiSystem ui(e);
  render.AddScreenLayer(&ui);

  const ParticleSystem* sparks = BuildScene(e);
  Canvas& c = CreateCanvas(e);
  c.referenceResolution = {540.0f, 960.0f};
  Text& score = Caption(e, c.GetEntity().Id(), "0", {170, 40, 200, 80}, 64.0f);
  Caption(e, c.GetEntity().Id(), "BEST 128", {20, 20, 150, 40}, 24.0f);
  Caption(e, c.GetEntity().Id(), "Tap to drop", {120, 860, 300, 50}, 32.0f);
  e.RunFrames(20);  // the sparks spread out, the captions are cached once

  // With fewer particles the frame would be cheaper than the one the goal describes, so a wrong
  // count ends the run with an error instead of a time.
  if (sparks->ParticleCount() != 30) {
    state.SkipWithError("the sparks did not come out");
    return;
  }
  int frame = 0;
  double totalNs = 0.0;
  for (auto _ : state) {
    // The score changes twice a second, as it does while the ball falls.
    if (++frame % 30 == 0) score.text = std::to_string(frame / 30);
    // The clock starts after the score is assigned, so making the string is not counted, but
    // whatever Render does to draw the new text is.
    const auto start = std::chrono::steady_clock::now();
    render.Render(e);
    SDL_RenderFlush(canvas->Renderer());  // the software renderer draws when flushed
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  // Averages only the spans timed by hand; the library's own time also includes the score update
  // and the clock calls.
  const double perFrame = totalNs / static_cast<double>(state.iterations());
  state.counters["ns_per_frame"] = perFrame;
  state.counters["budget_ratio"] = perFrame / kBudgetNs;
}
BENCHMARK(BM_SoftwareRenderGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
