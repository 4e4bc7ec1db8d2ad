#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "services/CallbackQueue.h"
#include "services/RewardedAds.h"

namespace services {

// A rewarded-video client for tests: it records every call, reports the
// support, initialisation and readiness the test sets, and notifies its
// listeners exactly when told, always from Update.
//
// By default the device is supported, Initialize succeeds, nothing is
// ready, and a Show answers at the next Update with OnAdStarted and then
// OnAdFinished(Finished). A test can choose another result, or hold shows
// until it releases them.
class FakeRewardedAds final : public RewardedAds {
 public:
  struct Call {
    std::string method;
    std::string argument;  // game id or placement id
    bool flag = false;     // Initialize's test mode
  };

  void SetSupported(bool supported) { supported_ = supported; }
  void SetInitialized(bool initialized) { initialized_ = initialized; }
  // Every placement ready or not, or one placement.
  void SetReady(bool ready);
  void SetReady(const std::string& placementId, bool ready);

  // What a Show does from now on: answer at the next Update with `result`
  // (Failed gives no OnAdStarted), or wait until released.
  void AnswerShowsWith(ShowResult result);
  void HoldShows();
  // The oldest held Show answers `result` at the next Update. False if none.
  bool ReleaseShow(ShowResult result);
  std::size_t HeldShows() const { return held_.size(); }

  // Queue one notification for the next Update.
  void QueueReady(const std::string& placementId);
  void QueueError(const std::string& message);
  void QueueStarted(const std::string& placementId);
  void QueueFinished(const std::string& placementId, ShowResult result);

  const std::vector<Call>& Calls() const { return calls_; }
  std::size_t CountOf(std::string_view method) const;
  std::vector<Call> CallsOf(std::string_view method) const;
  void ClearCalls() { calls_.clear(); }

  bool IsSupported() const override;
  bool IsInitialized() const override;
  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsReady(const std::string& placementId) const override;
  void Show(const std::string& placementId) override;
  void Update(float unscaledDelta) override;

 private:
  void Answer(const std::string& placementId, ShowResult result);

  bool supported_ = true;
  bool initialized_ = false;
  bool allReady_ = false;
  std::set<std::string> ready_;
  std::set<std::string> notReady_;
  bool holdShows_ = false;
  ShowResult showResult_ = ShowResult::Finished;
  std::vector<std::string> held_;
  CallbackQueue queued_;
  mutable std::vector<Call> calls_;
};

}  // namespace services
