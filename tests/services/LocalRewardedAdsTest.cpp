/*
 * Checks the rewarded ads that run without an ad network, by following a placement through
 * loading, ready, showing and finished. Initialize starts the load, Update moves both the load and
 * the video forward by the seconds it is given, and listeners are told only from Update. After a
 * video ends, the placement loads again. A Show that cannot be served still ends with a Failed
 * result. The tests share a list of heard notifications, which they clear once the placement is
 * ready.
 */
#include "services/LocalRewardedAds.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/RecordingAdsListener.h"

namespace {

using dropshaft::test::RecordingAdsListener;
using services::LocalRewardedAds;
using services::LocalRewardedAdsOptions;
using Heard = std::vector<std::string>;

constexpr const char* kPlacement = "rewardedVideo";

// With the default step of 0.125 s in Play, the load takes 4 updates and the video 16.
LocalRewardedAdsOptions Options() {
  LocalRewardedAdsOptions o;
  o.placements = {kPlacement};
  o.loadSeconds = 0.5f;
  o.videoSeconds = 2.0f;
  return o;
}

// Steps are binary fractions, so the sums are exact.
void Play(LocalRewardedAds& ads, float seconds, float step = 0.125f) {
  // The small margin prevents an extra step when t has all but reached the target. 0.5 s gives
  // exactly 4 steps, at t = 0, 0.125, 0.25 and 0.375.
  for (float t = 0; t < seconds - 1e-4f; t += step) ads.Update(step);
}

// Initialised, loaded and ready, with nothing heard yet.
void MakeReady(LocalRewardedAds& ads, Heard& heard) {
  ads.Initialize("game", false);
  Play(ads, 0.5f);
  ASSERT_TRUE(ads.IsReady(kPlacement));
  // Drops the Ready notice, so the tests can compare the whole list with what the video itself
  // reports.
  heard.clear();
}

// A client with one listener, its placement loaded and ready, nothing heard yet.
class LocalRewardedAdsReady : public ::testing::Test {
 protected:
  LocalRewardedAdsReady() {
    ads.AddListener(&listener);
    MakeReady(ads, heard);
  }
  // Members are destroyed in reverse order: the listener goes first and removes itself from ads,
  // which must still exist then. The listener also refers to heard, so heard is declared before
  // it.
  LocalRewardedAds ads{Options()};
  Heard heard;
  RecordingAdsListener listener{heard};
};

TEST(LocalRewardedAds, PlacementBecomesReadyAfterAShortLoad) {
  LocalRewardedAds ads(Options());
  Heard heard;
  RecordingAdsListener listener(heard);
  ads.AddListener(&listener);
  EXPECT_TRUE(ads.IsSupported());
  EXPECT_FALSE(ads.IsInitialized());

  ads.Initialize("game", true);
  EXPECT_TRUE(ads.IsInitialized());
  EXPECT_TRUE(ads.TestMode());
  EXPECT_FALSE(ads.IsReady(kPlacement));
  Play(ads, 0.375f);
  EXPECT_FALSE(ads.IsReady(kPlacement));
  EXPECT_TRUE(heard.empty());
  // 0.375 + 0.125 reaches the load time of 0.5 s exactly.
  Play(ads, 0.125f);
  EXPECT_TRUE(ads.IsReady(kPlacement));
  EXPECT_FALSE(ads.IsReady("otherPlacement"));
  EXPECT_EQ(heard, Heard{"Ready(rewardedVideo)"});
}

TEST_F(LocalRewardedAdsReady, WatchedVideoReportsFinishedAfterItsUnscaledLength) {

  ads.Show(kPlacement);
  EXPECT_TRUE(ads.Showing());
  EXPECT_TRUE(heard.empty()) << "nothing from inside Show";
  EXPECT_FALSE(ads.IsReady(kPlacement));
  ads.Update(0.125f);
  EXPECT_EQ(heard, Heard{"Started(rewardedVideo)"});
  EXPECT_EQ(ads.RemainingSeconds(), 2.0f) << "the video's time runs from the frame it starts";

  // 1.0 + 0.875 + 0.125 adds up to the 2.0 s of the video, so it is still showing one step before
  // the end.
  Play(ads, 1.0f);
  EXPECT_EQ(ads.RemainingSeconds(), 1.0f);
  Play(ads, 0.875f);
  EXPECT_TRUE(ads.Showing());
  Play(ads, 0.125f);
  EXPECT_FALSE(ads.Showing());
  EXPECT_EQ(ads.RemainingSeconds(), 0.0f);
  EXPECT_EQ(heard, (Heard{"Started(rewardedVideo)", "Finished(rewardedVideo,Finished)"}));

  // The next video loads again before it is ready.
  EXPECT_FALSE(ads.IsReady(kPlacement));
  Play(ads, 0.5f);
  EXPECT_TRUE(ads.IsReady(kPlacement));
}

TEST_F(LocalRewardedAdsReady, SkipReportsSkippedOnTheNextUpdate) {

  ads.Show(kPlacement);
  Play(ads, 1.0f);
  ads.Skip();
  EXPECT_FALSE(ads.Showing());
  EXPECT_EQ(heard, Heard{"Started(rewardedVideo)"}) << "nothing from inside Skip";
  ads.Update(0.1f);
  EXPECT_EQ(heard, (Heard{"Started(rewardedVideo)", "Finished(rewardedVideo,Skipped)"}));
  // Long enough for the rest of the video and a new load, so a video still running after the skip
  // would report a second end here.
  Play(ads, 5.0f);
  EXPECT_EQ(heard.size(), 3u) << "only the ready notice of the next video follows";
  EXPECT_EQ(heard.back(), "Ready(rewardedVideo)");
}

TEST_F(LocalRewardedAdsReady, SkipBeforeTheVideoStartedStillAnnouncesItsStart) {
  ads.Show(kPlacement);
  // No update has run since Show, so both notices are still owed; the next one delivers them in
  // their usual order.
  ads.Skip();
  ads.Update(0.1f);
  EXPECT_EQ(heard, (Heard{"Started(rewardedVideo)", "Finished(rewardedVideo,Skipped)"}));
}

TEST_F(LocalRewardedAdsReady, FailingSwitchReportsFailed) {
  ads.SetVideoFails(true);

  ads.Show(kPlacement);
  EXPECT_FALSE(ads.Showing());
  EXPECT_TRUE(heard.empty());
  ads.Update(0.1f);
  ASSERT_EQ(heard.size(), 2u);
  // Only the kind of the notice is checked, which leaves the wording of the error free.
  EXPECT_EQ(heard[0].rfind("Error(", 0), 0u);
  EXPECT_EQ(heard[1], "Finished(rewardedVideo,Failed)");
}

// A Show that cannot be served ends in Failed, so a game waiting for the end
// of the video is never left waiting.
TEST(LocalRewardedAds, ShowThatCannotBeServedReportsAnErrorAndFailed) {
  // Each setUp leaves the client unable to serve the placement for a different reason, and the
  // outcome must be the same.
  struct Case {
    const char* name;
    std::function<void(LocalRewardedAds&)> setUp;
  };
  const Case cases[] = {
      {"not initialised", [](LocalRewardedAds&) {}},
      {"still loading", [](LocalRewardedAds& a) { a.Initialize("game", false); }},
      {"unsupported", [](LocalRewardedAds& a) {
         a.SetSupported(false);
         a.Initialize("game", false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalRewardedAds ads(Options());
    Heard heard;
    RecordingAdsListener listener(heard);
    ads.AddListener(&listener);
    c.setUp(ads);
    // Delivers whatever the set-up queued, so that clearing the list leaves only the notices
    // caused by Show. Passing zero seconds keeps the loading case from finishing its load.
    ads.Update(0.0f);
    heard.clear();
    ads.Show(kPlacement);
    ads.Update(0.0f);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].rfind("Error(", 0), 0u);
    EXPECT_EQ(heard[1], "Finished(rewardedVideo,Failed)");
  }
}

TEST(LocalRewardedAds, UnsupportedDeviceStaysUninitialised) {
  auto options = Options();
  options.supported = false;
  LocalRewardedAds ads(options);
  EXPECT_FALSE(ads.IsSupported());
  ads.Initialize("game", false);
  Play(ads, 1.0f);
  EXPECT_FALSE(ads.IsInitialized());
  EXPECT_FALSE(ads.IsReady(kPlacement));
}

TEST(LocalRewardedAds, WithoutAPlacementListEveryPlacementIsServed) {
  // Default options name no placements, so any name is accepted.
  LocalRewardedAds ads;
  ads.Initialize("game", false);
  Play(ads, 0.5f);
  EXPECT_TRUE(ads.IsReady("any"));
  EXPECT_TRUE(ads.IsReady("other"));
}

TEST(LocalRewardedAds, AListenerRemovedMidVideoHearsNothingMore) {
  LocalRewardedAds ads(Options());
  Heard heard;
  RecordingAdsListener stays(heard, "stays"), leaves(heard, "leaves");
  ads.AddListener(&stays);
  ads.AddListener(&leaves);
  MakeReady(ads, heard);

  ads.Show(kPlacement);
  ads.Update(0.1f);
  ads.RemoveListener(&leaves);
  // 2.0 s of video and 0.5 s of loading fit into 3.0 s, so the remaining listener hears the end
  // and the next Ready.
  Play(ads, 3.0f);
  EXPECT_EQ(heard, (Heard{"stays:Started(rewardedVideo)", "leaves:Started(rewardedVideo)",
                          "stays:Finished(rewardedVideo,Finished)", "stays:Ready(rewardedVideo)"}));
}

TEST(LocalRewardedAds, AListenerDestroyedMidVideoRemovesItself) {
  LocalRewardedAds ads(Options());
  Heard heard;
  auto listener = std::make_unique<RecordingAdsListener>(heard);
  ads.AddListener(listener.get());
  MakeReady(ads, heard);

  ads.Show(kPlacement);
  ads.Update(0.1f);
  // The client holds plain pointers, so the listener has to take itself off the list when it is
  // destroyed.
  listener.reset();
  EXPECT_EQ(ads.ListenerCount(), 0u);
  Play(ads, 3.0f);  // under AddressSanitizer a stale pointer would be caught here
  EXPECT_EQ(heard, Heard{"Started(rewardedVideo)"});
}

}  // namespace
