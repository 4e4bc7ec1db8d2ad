// The real game in a window, frame by frame: the menu as a player sees it
// on start (nobody touches it), or play with its UI, captions, particles
// and effects, steered by the autopilot; drawn by SDL's software renderer
// at 540 x 960 and presented. Each frame is timed by the main thread's CPU
// time from the start of the frame to the end of its present, so waiting
// for the display costs nothing and a busy machine little. The first
// frames after a scene loads (building it, its intro, first glyphs) are
// left out.
//
//   SceneFrameBench --scene menu|play --quality low|medium|high --out results.json
//
// Writes {"renderer", "scene", "quality", "frames", "median_ns", "mean_ns",
// "p90_ns"}.
// bench/run runs it under a display (Xvfb where there is no other) with
// SDL_RENDER_DRIVER=software and compares the medians with the frame goals.
// Exit status 1 when it could not run or the renderer is not the software one.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "app/SdlPlatform.h"
#include "app/Session.h"
#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "game/profile/Settings.h"

namespace {

constexpr int kWarmupFrames = 90;     // after each scene load
constexpr std::size_t kFramesTimed = 600;
constexpr int kMostFrames = 20000;    // the autopilot never got there: give up

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

std::string Summary(std::vector<double> ns) {
  if (ns.empty()) return "\"frames\": 0";
  std::sort(ns.begin(), ns.end());
  double sum = 0.0;
  for (double v : ns) sum += v;
  const auto at = [&ns](double q) { return ns[std::min(ns.size() - 1, static_cast<std::size_t>(q * ns.size()))]; };
  char text[200];
  std::snprintf(text, sizeof text, "\"frames\": %zu, \"median_ns\": %.0f, \"mean_ns\": %.0f, \"p90_ns\": %.0f",
                ns.size(), at(0.5), sum / static_cast<double>(ns.size()), at(0.9));
  return text;
}

std::string RendererName() {
  SDL_Window* window = SDL_GetWindowFromID(1);
  SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
  SDL_RendererInfo info{};
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return "none";
  return info.name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string quality = "high";
  std::string sceneName = "play";
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--quality") quality = argv[i + 1];
    if (flag == "--out") out = argv[i + 1];
    if (flag == "--scene") sceneName = argv[i + 1];
  }
  const int level = quality == "low" ? 0 : quality == "medium" ? 1 : 2;
  const int wanted = sceneName == "menu" ? 0 : 1;  // the scenes' build indices

  std::error_code error;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("dropshaft-scene-bench-" + std::to_string(::getpid()));
  dropshaft::RunOptions options;
  options.autoplay = wanted == 1;
  options.runs = 1000000;
  options.fixedFrameTime = true;
  options.seed = 7;
  options.dataDir = data.string();
  options.logLevel = engine::LogLevel::Off;

  std::vector<double> timed;
  std::string renderer;
  int status = 0;
  {
    dropshaft::Session session(options, std::make_unique<dropshaft::SdlPlatform>());
    if (!session.Start()) {
      std::fprintf(stderr, "SceneFrameBench: the game did not start in a window\n");
      return 1;
    }
    renderer = RendererName();
    dropshaft::Settings::SetQuality(level);
    engine::Engine::Current().App().SetQualityLevel(level, true);
    int scene = -1;
    int sinceLoad = 0;
    for (int frame = 0; frame < kMostFrames && timed.size() < kFramesTimed; ++frame) {
      const double start = ThreadCpuNs();
      const bool more = session.Step();
      const double spent = ThreadCpuNs() - start;
      if (!more) break;
      const int now = engine::Engine::Current().ActiveSceneIndex();
      sinceLoad = now == scene ? sinceLoad + 1 : 0;
      scene = now;
      if (sinceLoad >= kWarmupFrames && scene == wanted) timed.push_back(spent);
    }
    status = session.Finish();
  }
  std::filesystem::remove_all(data, error);

  const std::string json = "{\"renderer\": \"" + renderer + "\", \"scene\": \"" + sceneName + "\", \"quality\": \"" +
                           quality + "\", " + Summary(timed) + "}\n";
  if (out.empty()) {
    std::fputs(json.c_str(), stdout);
  } else {
    std::ofstream(out) << json;
  }
  if (renderer != "software") {
    std::fprintf(stderr, "SceneFrameBench: the renderer is %s, not SDL's software one\n", renderer.c_str());
    return 1;
  }
  return status == 0 && timed.size() == kFramesTimed ? 0 : 1;
}
