#include "services/RewardedAds.h"

#include <algorithm>

namespace services {

RewardedAdsListener::~RewardedAdsListener() {
  // RemoveListener edits clients_, so walk a copy.
  const auto clients = clients_;
  for (RewardedAds* client : clients) client->RemoveListener(this);
}

RewardedAds::~RewardedAds() {
  for (const Entry& e : listeners_) std::erase(e.listener->clients_, this);
}

void RewardedAds::AddListener(RewardedAdsListener* listener) {
  if (listener == nullptr || HasListener(listener)) return;
  listeners_.push_back({listener, nextSerial_++});
  listener->clients_.push_back(this);
}

void RewardedAds::RemoveListener(RewardedAdsListener* listener) {
  if (listener == nullptr) return;
  const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [&](const Entry& e) { return e.listener == listener; });
  if (it == listeners_.end()) return;
  listeners_.erase(it);
  std::erase(listener->clients_, this);
}

bool RewardedAds::HasListener(const RewardedAdsListener* listener) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.listener == listener; });
}

void RewardedAds::NotifyEach(const std::function<void(RewardedAdsListener&)>& call) {
  // A listener may add, remove or destroy listeners from its handler: walk a
  // snapshot and skip any entry that is no longer there when its turn comes.
  // The serial keeps a listener created during the walk at a freed one's
  // address from hearing this notification.
  const auto snapshot = listeners_;
  for (const Entry& entry : snapshot) {
    const bool stillAdded = std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) {
      return e.listener == entry.listener && e.serial == entry.serial;
    });
    if (stillAdded) call(*entry.listener);
  }
}

void RewardedAds::NotifyReady(const std::string& placementId) {
  NotifyEach([&](RewardedAdsListener& l) { l.OnAdReady(placementId); });
}
void RewardedAds::NotifyError(const std::string& message) {
  NotifyEach([&](RewardedAdsListener& l) { l.OnAdError(message); });
}
void RewardedAds::NotifyStarted(const std::string& placementId) {
  NotifyEach([&](RewardedAdsListener& l) { l.OnAdStarted(placementId); });
}
void RewardedAds::NotifyFinished(const std::string& placementId, ShowResult result) {
  NotifyEach([&](RewardedAdsListener& l) { l.OnAdFinished(placementId, result); });
}

}  // namespace services
