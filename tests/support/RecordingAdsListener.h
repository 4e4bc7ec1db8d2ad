#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/RewardedAdsListener.h"

namespace dropshaft::test {

// An ads listener that writes what it hears, as "Ready(p)", "Error(m)",
// "Started(p)", "Finished(p,Skipped)", into a list the test owns, so the list
// outlives the listener. `onEvent`, when set, runs after each entry is written
// (tests use it to add, remove or destroy listeners from inside a handler).
class RecordingAdsListener : public services::RewardedAdsListener {
 public:
  explicit RecordingAdsListener(std::vector<std::string>& heard, std::string name = {})
      : heard_(heard), name_(std::move(name)) {}

  std::function<void(const std::string& event)> onEvent;

  void OnAdReady(const std::string& p) override { Write("Ready(" + p + ")"); }
  void OnAdError(const std::string& m) override { Write("Error(" + m + ")"); }
  void OnAdStarted(const std::string& p) override { Write("Started(" + p + ")"); }
  void OnAdFinished(const std::string& p, services::ShowResult r) override {
    const char* result = r == services::ShowResult::Finished ? "Finished"
                         : r == services::ShowResult::Skipped ? "Skipped"
                                                              : "Failed";
    Write("Finished(" + p + "," + result + ")");
  }

 private:
  void Write(const std::string& event) {
    const std::string entry = name_.empty() ? event : name_ + ":" + event;
    heard_.push_back(entry);
    // A copy: the handler may destroy this listener, and with it onEvent.
    if (auto handler = onEvent) handler(entry);
  }
  std::vector<std::string>& heard_;
  std::string name_;
};

}  // namespace dropshaft::test
