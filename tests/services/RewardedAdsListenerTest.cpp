// The listener registry that every rewarded-video client shares: what
// happens when listeners come and go, including from inside a notification.
#include "services/RewardedAds.h"

#include <gtest/gtest.h>

#include <memory>

#include "services/testing/FakeRewardedAds.h"
#include "support/RecordingAdsListener.h"

namespace {

using dropshaft::test::RecordingAdsListener;
using services::FakeRewardedAds;
using services::ShowResult;
using Heard = std::vector<std::string>;

TEST(RewardedAdsListener, AddingTwiceHearsOnceAndRemovingAStrangerIsHarmless) {
  FakeRewardedAds ads;
  Heard heard;
  RecordingAdsListener a(heard), stranger(heard);
  ads.AddListener(&a);
  ads.AddListener(&a);
  ads.AddListener(nullptr);
  ads.RemoveListener(&stranger);
  ads.RemoveListener(nullptr);
  EXPECT_EQ(ads.ListenerCount(), 1u);
  ads.QueueReady("p");
  ads.Update(0);
  EXPECT_EQ(heard, Heard{"Ready(p)"});
}

TEST(RewardedAdsListener, ChangesMadeInsideANotificationApplyAtOnce) {
  FakeRewardedAds ads;
  Heard heard;
  RecordingAdsListener first(heard, "first"), second(heard, "second"), late(heard, "late");
  auto doomed = std::make_unique<RecordingAdsListener>(heard, "doomed");
  ads.AddListener(&first);
  ads.AddListener(&second);
  ads.AddListener(doomed.get());
  // On its first notice, `first` removes `second`, destroys `doomed` and adds
  // `late`: neither of the first two hears it, and `late` starts with the next.
  first.onEvent = [&](const std::string&) {
    if (heard.size() > 1) return;
    ads.RemoveListener(&second);
    doomed.reset();
    ads.AddListener(&late);
  };
  ads.QueueStarted("p");
  ads.QueueFinished("p", ShowResult::Finished);
  ads.Update(0);
  EXPECT_EQ(heard, (Heard{"first:Started(p)", "first:Finished(p,Finished)", "late:Finished(p,Finished)"}));
}

TEST(RewardedAdsListener, AListenerMayDestroyItselfInItsHandler) {
  FakeRewardedAds ads;
  Heard heard;
  auto self = std::make_unique<RecordingAdsListener>(heard, "self");
  RecordingAdsListener other(heard, "other");
  ads.AddListener(self.get());
  ads.AddListener(&other);
  self->onEvent = [&](const std::string&) { self.reset(); };
  ads.QueueReady("p");
  ads.QueueReady("q");
  ads.Update(0);
  EXPECT_EQ(heard, (Heard{"self:Ready(p)", "other:Ready(p)", "other:Ready(q)"}));
}

TEST(RewardedAdsListener, ListenerMayOutliveTheClient) {
  Heard heard;
  RecordingAdsListener listener(heard);
  FakeRewardedAds survivor;
  survivor.AddListener(&listener);
  {
    FakeRewardedAds ads;
    ads.AddListener(&listener);
    EXPECT_EQ(listener.ClientCount(), 2u);
  }
  // The dead client let go of the listener, so destroying the listener
  // later never reaches it (under ASan, a use after free if it did); the
  // living one still delivers.
  EXPECT_EQ(listener.ClientCount(), 1u);
  survivor.QueueReady("p");
  survivor.Update(0);
  EXPECT_EQ(heard, Heard{"Ready(p)"});
}

TEST(RewardedAdsListener, OneListenerMayServeTwoClients) {
  Heard heard;
  FakeRewardedAds a, b;
  {
    RecordingAdsListener listener(heard);
    a.AddListener(&listener);
    b.AddListener(&listener);
    b.QueueReady("b");
    b.Update(0);
  }
  EXPECT_EQ(a.ListenerCount(), 0u);
  EXPECT_EQ(b.ListenerCount(), 0u);
  EXPECT_EQ(heard, Heard{"Ready(b)"});
}

}  // namespace
