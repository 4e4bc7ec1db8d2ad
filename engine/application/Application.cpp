/*
 * Passes the game's requests on to the platform through handlers that may or may not be installed.
 * Accepted links and buzzes are recorded before the handler is tried, so a run without one still
 * shows what was asked. A handler installed late is not told the current value, only later
 * changes.
 */
#include "engine/application/Application.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

Application::Application() = default;

void Application::OpenURL(const std::string& url) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web) {
    Log::Warning("Refused to open a link that is not a web address.");
    return;
  }
  openedUrls_.push_back(url);
  if (urlOpener_ && !urlOpener_(url)) Log::Warning("The system could not open the link.");
}

void Application::SetNeverSleep(bool never) {
  neverSleep_ = never;
  if (neverSleepHandler_) neverSleepHandler_(never);
}

void Application::Vibrate(int milliseconds) {
  if (milliseconds <= 0) return;
  vibrations_.push_back(milliseconds);
  if (vibrator_) vibrator_(milliseconds);
}

bool Application::Share(const std::string& text, const std::string& url) {
  return sharer_ && sharer_(text, url);
}

void Application::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  // Changes always apply at once here: there is nothing to defer.
  qualityLevel_ = std::clamp(index, 0, static_cast<int>(qualityNames_.size()) - 1);
  if (qualityHandler_) qualityHandler_(qualityLevel_);
}

}  // namespace engine
