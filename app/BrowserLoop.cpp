#include "app/BrowserLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <memory>

#include "app/Session.h"
#include "engine/input/FedAccelerometer.h"
#include "engine/prefs/AtomicFile.h"

// The page's hooks, each called only when the page has set it.
EM_JS(void, NotifyFirstFrame, (), { if (Module.onFirstFrame) Module.onFirstFrame(); });
EM_JS(void, NotifyGameEnded, (int code), { if (Module.onGameEnded) Module.onGameEnded(code); });
EM_JS(void, NotifyStoreWritten, (), { if (Module.persistData) Module.persistData(); });
// The page's benchmark reads how long each frame took, when it asks.
EM_JS(void, RecordFrameTime, (double ms), { if (Module.frameTimes) Module.frameTimes.push(ms); });

namespace dropshaft {
namespace {

// Headless, nobody watches the frames: each callback runs as many as fit in
// this much time, so a long seeded run takes seconds, and the page still
// stays responsive between callbacks.
constexpr double HeadlessSliceMs = 12.0;

struct BrowserRun {
  Session session;
  bool headless;
};
BrowserRun* current = nullptr;  // the page's one run, from start to end

void EndRun() {
  const int code = current->session.Finish();
  emscripten_cancel_main_loop();
  delete current;
  current = nullptr;
  NotifyGameEnded(code);
}

void Frame() {
  const double started = emscripten_get_now();
  bool going = current->session.Step();
  RecordFrameTime(emscripten_get_now() - started);
  if (current->session.FramesRun() == 1) NotifyFirstFrame();
  if (current->headless) {
    const double until = emscripten_get_now() + HeadlessSliceMs;
    while (going && emscripten_get_now() < until) going = current->session.Step();
  }
  if (!going) EndRun();
}

}  // namespace

int RunInBrowser(RunOptions options) {
  // The page mounts the data folder on IndexedDB and persists it on request;
  // the whole folder goes in one transaction (see AtomicFile's hook).
  engine::AtomicFile::SetWrittenHook(
      [](const std::filesystem::path&) { NotifyStoreWritten(); });
  const bool headless = options.headless;
  current = new BrowserRun{Session(std::move(options)), headless};
  if (!current->session.Start()) {
    const int code = current->session.Finish();
    delete current;
    current = nullptr;
    return code;
  }
  // 0: at the display's refresh rate (requestAnimationFrame). Simulating an
  // infinite loop leaves main here; nothing after this line runs.
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}

}  // namespace dropshaft

// Called by the page with each device-motion reading (m/s², gravity
// included).
extern "C" EMSCRIPTEN_KEEPALIVE void dropshaft_feed_accelerometer(float x, float y, float z) {
  engine::FedAccelerometer::Feed({x, y, z});
}

#endif  // __EMSCRIPTEN__
