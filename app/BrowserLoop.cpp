#include "app/BrowserLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>

#include "app/SdlPlatform.h"
#include "app/Session.h"
#include "app/StepClock.h"
#include "engine/input/FedAccelerometer.h"
#include "engine/prefs/AtomicFile.h"

// The page's hooks, each called only when the page has set it.
EM_JS(void, NotifyFirstFrame, (), { if (Module.onFirstFrame) Module.onFirstFrame(); });
EM_JS(void, NotifyGameEnded, (int code), { if (Module.onGameEnded) Module.onGameEnded(code); });
EM_JS(void, NotifyStoreWritten, (), { if (Module.persistData) Module.persistData(); });
// The page's benchmark reads how long each frame took, when it asks.
EM_JS(void, RecordFrameTime, (double ms), { if (Module.frameTimes) Module.frameTimes.push(ms); });
// The page's tests read how many game frames ran on each display refresh.
EM_JS(void, RecordRefresh, (int steps), { if (Module.refreshSteps) Module.refreshSteps.push(steps); });
// And the smallest text of each drawn frame: its size in the game's screen
// pixels, the text, and that screen's size (the picture the canvas shows,
// letterboxed), so that the least caption size is checked in CSS pixels.
EM_JS(void, RecordSmallestText, (float size, const char* text, int width, int height), {
  if (Module.smallestTexts) Module.smallestTexts.push([size, UTF8ToString(text), width, height]);
});

namespace dropshaft {
namespace {

// Headless, nobody watches the frames: each callback runs as many as fit in
// this much time, so a long seeded run takes seconds, and the page still
// stays responsive between callbacks.
constexpr double HeadlessSliceMs = 12.0;

struct BrowserRun {
  Session session;
  bool headless;
  StepClock clock;
  bool hidden = false;  // out of view: no frames until it is shown again
};
BrowserRun* current = nullptr;  // the page's one run, from start to end
// The page's safe area as it last said, kept for a session not started yet.
struct PageSafeArea {
  engine::Insets insets;
  float width = 0.0f;
  float height = 0.0f;
};
PageSafeArea pageSafeArea;

void EndRun() {
  const int code = current->session.Finish();
  if (current->headless) emscripten_cancel_main_loop();
  delete current;
  current = nullptr;
  NotifyGameEnded(code);
}

// One game frame, timed for the page's benchmark.
bool Step() {
  const double started = emscripten_get_now();
  const bool going = current->session.Step();
  RecordFrameTime(emscripten_get_now() - started);
  if (current->session.FramesRun() == 1) NotifyFirstFrame();
  return going;
}

void HeadlessFrame() {
  bool going = Step();
  const double until = emscripten_get_now() + HeadlessSliceMs;
  while (going && emscripten_get_now() < until) going = Step();
  if (!going) EndRun();
}

// A display refresh of a windowed run: the game frames it owes, of which
// only the last is drawn. False asks for no further refresh.
EM_BOOL Refresh(double nowMs, void*) {
  if (current == nullptr) return EM_FALSE;
  if (current->hidden) return EM_TRUE;
  const int steps = current->clock.StepsAt(nowMs);
  RecordRefresh(steps);
  bool going = true;
  for (int i = 0; i < steps && going; ++i) {
    current->session.SetDrawing(i + 1 == steps);
    going = Step();
  }
  if (const auto smallest = current->session.TakeSmallestText())
    RecordSmallestText(smallest->first, smallest->second.c_str(), current->session.ScreenWidth(),
                       current->session.ScreenHeight());
  if (going) return EM_TRUE;
  EndRun();
  return EM_FALSE;
}

}  // namespace

int RunInBrowser(RunOptions options) {
  // The page mounts the data folder and persists it on request; the whole
  // folder goes in one transaction (see AtomicFile's hook).
  engine::AtomicFile::SetWrittenHook(
      [](const std::filesystem::path&) { NotifyStoreWritten(); });
  const bool headless = options.headless;
  current = new BrowserRun{Session(std::move(options), std::make_unique<SdlPlatform>()), headless, {}};
  if (!current->session.Start()) {
    const int code = current->session.Finish();
    delete current;
    current = nullptr;
    return code;
  }
  current->session.SetPageSafeArea(pageSafeArea.insets, pageSafeArea.width, pageSafeArea.height);
  if (headless) {
    // As fast as it goes, in slices, one a display refresh. Simulating an
    // infinite loop leaves main here; nothing after this line runs.
    emscripten_set_main_loop(HeadlessFrame, 0, 1);
  }
  // In real time: the display's refreshes (requestAnimationFrame), each
  // running the frames it owes. The page stays alive after main returns.
  emscripten_request_animation_frame_loop(Refresh, nullptr);
  return 0;
}

}  // namespace dropshaft

// Called by the page with each device-motion reading (m/s², gravity
// included).
extern "C" EMSCRIPTEN_KEEPALIVE void dropshaft_feed_accelerometer(float x, float y, float z) {
  engine::FedAccelerometer::Feed({x, y, z});
}

// Called by the page as it goes out of view, after SDL has queued the
// window's "hidden" event: one frame runs at once, so the game hears it
// (stores, reports and pauses) while the page can still save, instead of
// at the next display refresh, which a hidden page does not get.
extern "C" EMSCRIPTEN_KEEPALIVE void dropshaft_page_hidden() {
  using dropshaft::current;
  if (current == nullptr || current->headless || current->hidden) return;
  current->hidden = true;
  current->session.SetDrawing(false);
  if (!dropshaft::Step()) dropshaft::EndRun();
}

// Called by the page with its safe-area insets (CSS pixels) and its size,
// as it loads and whenever they may change (a resize, a turn of the phone).
extern "C" EMSCRIPTEN_KEEPALIVE void dropshaft_set_safe_area(float top, float right, float bottom, float left,
                                                             float width, float height) {
  using dropshaft::current;
  dropshaft::pageSafeArea = {{top, right, bottom, left}, width, height};
  if (current != nullptr) current->session.SetPageSafeArea(dropshaft::pageSafeArea.insets, width, height);
}

// Called by the page when the whole font is in (the page's data file holds
// only the glyphs of the game's own texts, so the first screen need not
// wait for the rest): text is drawn with the file at `path` from now on.
extern "C" EMSCRIPTEN_KEEPALIVE void dropshaft_font_arrived(const char* path) {
  if (dropshaft::current != nullptr && path != nullptr) dropshaft::current->session.ReplaceFont(path);
}

// Called by the page when it comes back into view: frames go on, and the
// time it was hidden owes none.
extern "C" EMSCRIPTEN_KEEPALIVE void dropshaft_page_shown() {
  using dropshaft::current;
  if (current == nullptr) return;
  current->hidden = false;
  current->clock.Restart();
}

#endif  // __EMSCRIPTEN__
