/*
 * Plays rewarded videos as countdowns driven by Update. Initialize starts a load, Show turns a
 * loaded video into a showing one, and reaching the end, skipping or failing to play starts the
 * next load. Refusals and skips go through the callback queue, so listeners hear of them from a
 * later Update and not inside the call that caused them.
 */
#include "services/LocalRewardedAds.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace services {

LocalRewardedAds::LocalRewardedAds(LocalRewardedAdsOptions options) : options_(std::move(options)) {}

void LocalRewardedAds::Initialize(const std::string& gameId, bool testMode) {
  if (!options_.supported) {
    queued_.Post(1, [this] { NotifyError("Rewarded ads are not supported on this device."); });
    return;
  }
  // A repeated call changes nothing: the first test mode stays and a running load is not
  // restarted.
  if (initialized_) return;
  if (gameId.empty()) {
    engine::Log::Warning("Rewarded ads: no game identifier was given; the client stays uninitialised.");
    queued_.Post(1, [this] { NotifyError("Rewarded ads need a game identifier."); });
    return;
  }
  initialized_ = true;
  testMode_ = testMode;
  StartLoading();
}

bool LocalRewardedAds::Serves(const std::string& placementId) const {
  return options_.placements.empty() ||
         std::find(options_.placements.begin(), options_.placements.end(), placementId) != options_.placements.end();
}

bool LocalRewardedAds::IsReady(const std::string& placementId) const {
  // The support switch is read on each call, so turning it off makes a loaded video unready at
  // once without discarding it.
  return options_.supported && initialized_ && loaded_ && !showing_ && Serves(placementId);
}

void LocalRewardedAds::StartLoading() {
  loaded_ = false;
  loading_ = true;
  loadLeft_ = options_.loadSeconds;
}

void LocalRewardedAds::FailShow(const std::string& placementId, const std::string& message) {
  engine::Log::Warning("Rewarded ads: " + message);
  queued_.Post(1, [this, placementId, message] {
    NotifyError(message);
    NotifyFinished(placementId, ShowResult::Failed);
  });
}

void LocalRewardedAds::Show(const std::string& placementId) {
  if (!options_.supported) return FailShow(placementId, "ads are not supported on this device.");
  if (!initialized_) return FailShow(placementId, "a video was asked for before the client was initialised.");
  if (showing_) {
    // The video on screen still finishes; this request only hears an error.
    engine::Log::Warning("Rewarded ads: a video was asked for while one is showing.");
    queued_.Post(1, [this] { NotifyError("A video is already showing."); });
    return;
  }
  if (!IsReady(placementId)) return FailShow(placementId, "the placement is not ready.");
  // Checked only after readiness, so a failing video uses up the loaded one, and the next request
  // is refused until loading has run again.
  if (options_.videoFails) {
    StartLoading();
    return FailShow(placementId, "the video could not be played.");
  }
  loaded_ = false;
  showing_ = true;
  startPending_ = true;
  showingPlacement_ = placementId;
  remaining_ = options_.videoSeconds;
}

void LocalRewardedAds::Skip() {
  if (!showing_) return;
  showing_ = false;
  const std::string placement = showingPlacement_;
  // A skip can come before any Update has announced the start. The queued callback then reports
  // the start first, so listeners still hear it before Skipped.
  const bool announceStart = startPending_;
  startPending_ = false;
  queued_.Post(1, [this, placement, announceStart] {
    if (announceStart) NotifyStarted(placement);
    NotifyFinished(placement, ShowResult::Skipped);
  });
  StartLoading();
}

void LocalRewardedAds::Update(float unscaledDelta) {
  if (!showing_ && !loading_ && queued_.Pending() == 0) return;  // the usual frame: nothing runs or waits
  // A negative, infinite or NaN delta counts as zero: no time passes, but a pending start and
  // queued callbacks are still delivered.
  const float dt = std::isfinite(unscaledDelta) && unscaledDelta > 0.0f ? unscaledDelta : 0.0f;

  // The video first: a Show or Skip made by a listener in any notification
  // below then takes effect on the next frame, not in this one.
  if (showing_) {
    if (startPending_) {
      // The video starts on this frame; its time runs from the next.
      startPending_ = false;
      NotifyStarted(showingPlacement_);
    } else {
      // With a 5 second video and steps of 0.5, the first Update announces the start and the
      // eleventh reports Finished.
      remaining_ -= dt;
      if (remaining_ <= 0.0f) {
        // The state changes before the listeners are told, so one that calls Show from the finish
        // notification is refused as not ready.
        showing_ = false;
        remaining_ = 0.0f;
        StartLoading();
        NotifyFinished(std::string(showingPlacement_), ShowResult::Finished);
      }
    }
  }

  queued_.RunDue();

  if (loading_) {
    loadLeft_ -= dt;
    if (loadLeft_ <= 0.0f) {
      // Set before the notifications, so a listener may call Show straight from the ready one.
      loading_ = false;
      loaded_ = true;
      // Copied: a listener may change the switches while being told.
      const auto placements = options_.placements;
      for (const std::string& placement : placements) NotifyReady(placement);
    }
  }
}

}  // namespace services
