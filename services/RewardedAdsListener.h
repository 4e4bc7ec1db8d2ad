#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "services/ShowResult.h"

namespace services {

class RewardedAds;

// Receives a rewarded-video client's notifications. Override the ones you
// need; the others do nothing.
//
// Notifications come on the main thread from the client's Update, only while
// this listener is added. A listener removes itself from every client it was
// added to when it is destroyed, so a component that dies with its scene
// never hears from a client again, even in the middle of a video. Inside a
// notification it is safe to add or remove listeners (this one included),
// to destroy a listener, or to call the client.
class RewardedAdsListener {
 public:
  RewardedAdsListener() = default;
  // A copy is a new listener: it is added to no client.
  RewardedAdsListener(const RewardedAdsListener&) {}
  RewardedAdsListener& operator=(const RewardedAdsListener&) { return *this; }
  virtual ~RewardedAdsListener();

  // A placement has loaded and can be shown.
  virtual void OnAdReady(const std::string& placementId) { (void)placementId; }
  // Something went wrong; `message` is for a log line.
  virtual void OnAdError(const std::string& message) { (void)message; }
  // A video has begun playing.
  virtual void OnAdStarted(const std::string& placementId) { (void)placementId; }
  // A video has ended, or could not be shown (Failed).
  virtual void OnAdFinished(const std::string& placementId, ShowResult result) {
    (void)placementId;
    (void)result;
  }

  // How many clients this listener is added to; a client that is destroyed
  // lets go of its listeners, so it no longer counts.
  std::size_t ClientCount() const { return clients_.size(); }

 private:
  friend class RewardedAds;
  std::vector<RewardedAds*> clients_;  // the clients this listener is added to
};

}  // namespace services
