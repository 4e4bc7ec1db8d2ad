#pragma once

#include <string>
#include <vector>

#include "services/CallbackQueue.h"
#include "services/RewardedAds.h"

namespace services {

// How the local rewarded-video client is set up.
struct LocalRewardedAdsOptions {
  // False makes the client report that the device cannot show ads.
  bool supported = true;
  // True makes every video fail to play (the listeners hear Failed).
  bool videoFails = false;
  // Unscaled seconds to "load" a video, after Initialize and after each show.
  float loadSeconds = 0.5f;
  // Unscaled seconds a video lasts.
  float videoSeconds = 5.0f;
  // The placements served. Empty: any placement id is served, and no ready
  // notification names one (there is none to name); listed placements are
  // announced with OnAdReady whenever a video has loaded.
  std::vector<std::string> placements;
};

// The embedded rewarded-video client: no network and no real adverts. A
// "video" is a countdown of unscaled time that the presentation layer draws
// full-screen from the state below, with a skip control that calls Skip.
// Watching to the end reports Finished, skipping reports Skipped.
class LocalRewardedAds final : public RewardedAds {
 public:
  explicit LocalRewardedAds(LocalRewardedAdsOptions options = {});

  bool IsSupported() const override { return options_.supported; }
  bool IsInitialized() const override { return initialized_; }
  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsReady(const std::string& placementId) const override;
  void Show(const std::string& placementId) override;
  void Update(float unscaledDelta) override;

  // The video overlay's model.
  bool Showing() const { return showing_; }
  // Seconds left of the video on screen; 0 when none is.
  float RemainingSeconds() const { return showing_ ? remaining_ : 0.0f; }
  // The whole length of a video, in unscaled seconds (the overlay's progress bar).
  float VideoSeconds() const { return options_.videoSeconds; }
  // Whether test videos were asked for (the overlay may say so).
  bool TestMode() const { return testMode_; }
  // The player closes the video: it ends now, and the listeners hear
  // Skipped at the next Update. Does nothing when no video is showing.
  void Skip();

  // Switches for tests and for trying the game's failure paths.
  void SetSupported(bool supported) { options_.supported = supported; }
  void SetVideoFails(bool fails) { options_.videoFails = fails; }

 private:
  bool Serves(const std::string& placementId) const;
  void StartLoading();
  // Queues an error and a failed finish for the next Update.
  void FailShow(const std::string& placementId, const std::string& message);

  LocalRewardedAdsOptions options_;
  bool initialized_ = false;
  bool testMode_ = false;
  bool loading_ = false;
  float loadLeft_ = 0.0f;
  bool loaded_ = false;
  bool showing_ = false;
  bool startPending_ = false;  // shown, but OnAdStarted not yet delivered
  std::string showingPlacement_;
  float remaining_ = 0.0f;
  CallbackQueue queued_;
};

}  // namespace services
