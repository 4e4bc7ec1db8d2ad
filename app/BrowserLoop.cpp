#include "app/BrowserLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <memory>

#include "app/Session.h"
#include "engine/input/FedAccelerometer.h"
#include "engine/prefs/AtomicFile.h"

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
  EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, code);
}

void Frame() {
  bool going = current->session.Step();
  if (current->session.FramesRun() == 1) EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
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
      [](const std::filesystem::path&) { EM_ASM({ if (Module.persistData) Module.persistData(); }); });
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
