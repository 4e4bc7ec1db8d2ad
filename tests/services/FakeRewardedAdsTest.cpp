#include "services/testing/FakeRewardedAds.h"

#include <gtest/gtest.h>

#include "support/RecordingAdsListener.h"

namespace {

using dropshaft::test::RecordingAdsListener;
using services::FakeRewardedAds;
using services::ShowResult;
using Heard = std::vector<std::string>;

TEST(FakeRewardedAds, RecordsCallsAndReportsWhatTheTestSet) {
  FakeRewardedAds fake;
  EXPECT_TRUE(fake.IsSupported());
  EXPECT_FALSE(fake.IsInitialized());
  fake.Initialize("game-id", true);
  EXPECT_TRUE(fake.IsInitialized());
  EXPECT_FALSE(fake.IsReady("p"));
  fake.SetReady("p", true);
  EXPECT_TRUE(fake.IsReady("p"));
  EXPECT_FALSE(fake.IsReady("q"));
  // Without a placement the setting applies to "q" too, which was never named before. The later
  // call for "q" alone then overrides it.
  fake.SetReady(true);
  EXPECT_TRUE(fake.IsReady("q"));
  fake.SetReady("q", false);
  EXPECT_FALSE(fake.IsReady("q"));

  const auto init = fake.CallsOf("Initialize");
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].argument, "game-id");
  EXPECT_TRUE(init[0].flag);
  // Two questions about "p" and three about "q" make five; those answered with false are recorded
  // as well.
  EXPECT_EQ(fake.CountOf("IsReady"), 5u);

  FakeRewardedAds unsupported;
  unsupported.SetSupported(false);
  unsupported.Initialize("g", false);
  EXPECT_FALSE(unsupported.IsInitialized());
}

TEST(FakeRewardedAds, ShowAnswersAtTheNextUpdateWithTheChosenResult) {
  // A failed show has no Started, because no video began; the other two results announce the start
  // first.
  const std::pair<ShowResult, Heard> cases[] = {
      {ShowResult::Finished, {"Started(p)", "Finished(p,Finished)"}},
      {ShowResult::Skipped, {"Started(p)", "Finished(p,Skipped)"}},
      {ShowResult::Failed, {"Finished(p,Failed)"}},
  };
  for (const auto& [result, expected] : cases) {
    FakeRewardedAds fake;
    Heard heard;
    RecordingAdsListener listener(heard);
    fake.AddListener(&listener);
    fake.AnswerShowsWith(result);
    fake.Show("p");
    EXPECT_TRUE(heard.empty());
    fake.Update(0);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(fake.CountOf("Show"), 1u);
  }
}

TEST(FakeRewardedAds, HeldShowsWaitForTheTest) {
  FakeRewardedAds fake;
  Heard heard;
  RecordingAdsListener listener(heard);
  fake.AddListener(&listener);
  fake.HoldShows();
  fake.Show("p");
  for (int i = 0; i < 3; ++i) fake.Update(0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(fake.HeldShows(), 1u);
  // Releasing only chooses the result. Both notifications, Started included, still wait for the
  // next Update.
  EXPECT_TRUE(fake.ReleaseShow(ShowResult::Skipped));
  EXPECT_TRUE(heard.empty());
  fake.Update(0);
  EXPECT_EQ(heard, (Heard{"Started(p)", "Finished(p,Skipped)"}));
  // The single held show has been used up, so there is nothing left to release.
  EXPECT_FALSE(fake.ReleaseShow(ShowResult::Finished));
}

TEST(FakeRewardedAds, QueuedNotificationsArriveInOrderAtTheNextUpdate) {
  FakeRewardedAds fake;
  Heard heard;
  RecordingAdsListener listener(heard);
  fake.AddListener(&listener);
  fake.QueueReady("p");
  fake.QueueError("boom");
  fake.QueueStarted("p");
  // No show of "x" was requested or started: queued notifications are passed on as given, without
  // being matched to one another.
  fake.QueueFinished("x", ShowResult::Finished);
  EXPECT_TRUE(heard.empty());
  fake.Update(0);
  EXPECT_EQ(heard, (Heard{"Ready(p)", "Error(boom)", "Started(p)", "Finished(x,Finished)"}));
}

}  // namespace
