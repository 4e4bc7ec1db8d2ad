/*
 * Each query or command is logged, and readiness is worked out from one general flag plus
 * per-placement exceptions. Notifications, whether queued by the test or caused by a Show, are
 * posted to one queue that only Update runs, so listeners hear nothing until then. A held Show
 * keeps just its placement id and joins that queue when released.
 */
#include "services/testing/FakeRewardedAds.h"

#include <algorithm>

namespace services {

void FakeRewardedAds::SetReady(bool ready) {
  allReady_ = ready;
  // Earlier per-placement settings are dropped, so set the general state first and the exceptions
  // after it.
  ready_.clear();
  notReady_.clear();
}

void FakeRewardedAds::SetReady(const std::string& placementId, bool ready) {
  (ready ? ready_ : notReady_).insert(placementId);
  (ready ? notReady_ : ready_).erase(placementId);
}

// Shows already held stay held; they still need ReleaseShow.
void FakeRewardedAds::AnswerShowsWith(ShowResult result) {
  holdShows_ = false;
  showResult_ = result;
}

void FakeRewardedAds::HoldShows() { holdShows_ = true; }

bool FakeRewardedAds::ReleaseShow(ShowResult result) {
  if (held_.empty()) return false;
  // Copied, because the erase below would leave a reference to the element dangling.
  const std::string placement = held_.front();
  held_.erase(held_.begin());
  Answer(placement, result);
  return true;
}

// Only notifies: what IsReady returns is unchanged.
void FakeRewardedAds::QueueReady(const std::string& placementId) {
  queued_.Post(1, [this, placementId] { NotifyReady(placementId); });
}
void FakeRewardedAds::QueueError(const std::string& message) {
  queued_.Post(1, [this, message] { NotifyError(message); });
}
void FakeRewardedAds::QueueStarted(const std::string& placementId) {
  queued_.Post(1, [this, placementId] { NotifyStarted(placementId); });
}
void FakeRewardedAds::QueueFinished(const std::string& placementId, ShowResult result) {
  queued_.Post(1, [this, placementId, result] { NotifyFinished(placementId, result); });
}

std::size_t FakeRewardedAds::CountOf(std::string_view method) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.method == method; }));
}

std::vector<FakeRewardedAds::Call> FakeRewardedAds::CallsOf(std::string_view method) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

bool FakeRewardedAds::IsSupported() const {
  calls_.push_back({"IsSupported", {}, false});
  return supported_;
}

bool FakeRewardedAds::IsInitialized() const {
  calls_.push_back({"IsInitialized", {}, false});
  return initialized_;
}

void FakeRewardedAds::Initialize(const std::string& gameId, bool testMode) {
  calls_.push_back({"Initialize", gameId, testMode});
  if (supported_) initialized_ = true;
}

bool FakeRewardedAds::IsReady(const std::string& placementId) const {
  calls_.push_back({"IsReady", placementId, false});
  // The exception wins: after SetReady(true) and SetReady("a", false), "a" is not ready and other
  // placements are.
  if (notReady_.count(placementId) > 0) return false;
  return allReady_ || ready_.count(placementId) > 0;
}

void FakeRewardedAds::Show(const std::string& placementId) {
  calls_.push_back({"Show", placementId, false});
  if (holdShows_) {
    held_.push_back(placementId);
  } else {
    // The result is fixed now, so a later AnswerShowsWith does not alter this answer.
    Answer(placementId, showResult_);
  }
}

void FakeRewardedAds::Answer(const std::string& placementId, ShowResult result) {
  // Both notifications share one callback, so start and finish come in the same Update, in that
  // order. The id is captured by value because the caller's string may be gone by then.
  queued_.Post(1, [this, placementId, result] {
    if (result != ShowResult::Failed) NotifyStarted(placementId);
    NotifyFinished(placementId, result);
  });
}

void FakeRewardedAds::Update(float) { queued_.RunDue(); }

}  // namespace services
