#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/RewardedAdsListener.h"
#include "services/ShowResult.h"

namespace services {

// The rewarded-video advertising client.
//
// All calls on the main thread. Notifications reach the added listeners from
// inside Update, never from inside the call that caused them. The client
// does not own its listeners; a listener that is destroyed removes itself,
// and a client that is destroyed first lets its listeners go.
class RewardedAds {
 public:
  RewardedAds() = default;
  RewardedAds(const RewardedAds&) = delete;
  RewardedAds& operator=(const RewardedAds&) = delete;
  virtual ~RewardedAds();

  // Whether this device can show ads at all.
  virtual bool IsSupported() const = 0;
  // Whether Initialize has been called and accepted.
  virtual bool IsInitialized() const = 0;
  // Starts the client with the game's identifier. `testMode` asks for test
  // videos. The game identifier is never logged.
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  // Whether a video of this placement is loaded and can be shown now.
  virtual bool IsReady(const std::string& placementId) const = 0;
  // Shows a video of the placement. The listeners hear OnAdStarted and then
  // OnAdFinished; a placement that cannot be shown gives OnAdError and
  // OnAdFinished with Failed.
  virtual void Show(const std::string& placementId) = 0;
  // Called by the frame loop once per frame on the main thread, with the
  // frame's unscaled time (videos play while the game stands still).
  virtual void Update(float unscaledDelta) = 0;

  // Adds a listener (adding one twice keeps one entry) or removes one
  // (removing one not added does nothing). Safe inside a notification: a
  // listener added there hears from the next notification on; one removed
  // there hears nothing more.
  void AddListener(RewardedAdsListener* listener);
  void RemoveListener(RewardedAdsListener* listener);
  bool HasListener(const RewardedAdsListener* listener) const;
  std::size_t ListenerCount() const { return listeners_.size(); }

 protected:
  // Deliver a notification to the listeners added at this moment. For the
  // implementations' Update only.
  void NotifyReady(const std::string& placementId);
  void NotifyError(const std::string& message);
  void NotifyStarted(const std::string& placementId);
  void NotifyFinished(const std::string& placementId, ShowResult result);

 private:
  struct Entry {
    RewardedAdsListener* listener;
    std::uint64_t serial;  // tells a listener apart from a later one at the same address
  };
  void NotifyEach(const std::function<void(RewardedAdsListener&)>& call);
  std::vector<Entry> listeners_;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace services
