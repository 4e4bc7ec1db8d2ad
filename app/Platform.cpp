/*
 * Gives the headless answers to a session's calls: starting succeeds, drawing goes to a painter
 * that shows nothing, and windows and screenshots are turned down with a reason.
 */
#include "app/Platform.h"

#include "app/StopSignal.h"
#include "engine/base/Log.h"
#include "engine/render/NullPainter.h"

namespace dropshaft {

bool Platform::Start(const RunOptions&) {
  // Nothing of a window system: Ctrl+C is caught here.
  CatchStopSignals();
  return true;
}

std::optional<std::string> Platform::OpenWindow(int, int) {
  return std::string("this program runs headless only");
}

engine::Painter& Platform::OpenPainter(int width, int height, bool) {
  // The platform owns the painter; a second call would destroy the first and leave earlier
  // references dangling.
  painter_ = std::make_unique<engine::NullPainter>(width, height);
  return *painter_;
}

void Platform::Connect(Game&, const RunOptions&) { engine::Log::Info("Headless run: the sound is silent."); }

std::optional<std::string> Platform::SaveScreenshot(const std::string&) {
  return std::string("nothing could be drawn to");
}

bool Platform::NeedsMoreThanHeadless(const RunOptions& options) {
  // Any one of the three is enough: a headless run with a screenshot still needs a real canvas.
  return !options.headless || !options.screenshot.empty() || options.services == ServicesMode::Online;
}

}  // namespace dropshaft
