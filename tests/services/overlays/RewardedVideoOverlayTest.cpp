/*
 * Plays simulated rewarded videos under an overlay and checks the countdown, the skip control,
 * what listeners hear and that the game beneath gets no input. The fixture waits until a video has
 * loaded; StartVideo then shows it and runs its first frame, and the tests advance time in
 * quarter-second frames, so the 2 s video lasts 8 of them after that. The pump drives the ads from
 * the frame loop, while drawing happens only when a test asks for it. Two tests build their own
 * ads and overlays beside or instead of the fixture's.
 */
#include "services/overlays/RewardedVideoOverlay.h"

#include "services/overlays/GameServicesOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameUnderOverlay.h"
#include "support/RecordingAdsListener.h"
#include "support/RecordingPainter.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::test::RecordingAdsListener;
using engine::Vector2;
using overlay_test::CentreOf;
using overlay_test::ClientPump;
using overlay_test::GameUnderOverlay;
using services::LocalGameServices;
using services::LocalRewardedAds;
using services::RewardedVideoOverlay;
using Heard = std::vector<std::string>;

constexpr const char* kPlacement = "rewardedVideo";

// What a listener heard apart from the next video's load announcements.
Heard NoReady(Heard heard) {
  std::erase_if(heard, [](const std::string& e) { return e.starts_with("Ready("); });
  return heard;
}

testing_support::TestWorld::Options QuarterSecondFrames() {
  testing_support::TestWorld::Options o;
  o.frameTime = 0.25f;  // a binary fraction, so the countdown's sums are exact
  return o;
}

services::LocalRewardedAdsOptions AdOptions() {
  services::LocalRewardedAdsOptions o;
  o.placements = {kPlacement};
  // Two quarter-second frames to load, well within the 10 that the waits allow.
  o.loadSeconds = 0.5f;
  o.videoSeconds = 2.0f;
  return o;
}

// Declaration order matters: members are initialised in it and destroyed in reverse. The world
// comes first because the pump, the game and the overlay are built on its engine, and heard comes
// before the listener that writes into it.
class RewardedVideoOverlayTest : public ::testing::Test {
 protected:
  RewardedVideoOverlayTest()
      : world(QuarterSecondFrames()),
        ads(AdOptions()),
        pump(world.Engine(), [this](float dt) { ads.Update(dt); }),
        game(world.Engine()),
        overlay(world.Engine(), ads),
        listener(heard) {
    ads.AddListener(&listener);
    ads.Initialize("game", false);
    EXPECT_TRUE(world.RunUntil([this] { return ads.IsReady(kPlacement); }, 10));
    // Drops what was heard during loading, since StartVideo compares the whole list.
    heard.clear();
  }

  // Shows a video and runs the frame in which it starts.
  void StartVideo() {
    ads.Show(kPlacement);
    world.RunFrames(1);
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_EQ(heard, Heard{"Started(rewardedVideo)"});
    heard.clear();
  }
  void Draw() {
    painter.Reset();
    overlay.DrawScreen(world.Engine(), painter);
  }
  // The countdown drawn now: the text that is a whole number.
  std::string Countdown() {
    // Draws afresh, so FindText calls that follow look at this same picture. With no number on the
    // screen the result is empty.
    Draw();
    for (const std::string& t : painter.Texts())
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) return t;
    return "";
  }
  Vector2 Skip() {
    return CentreOf(overlay.SkipButtonRect(), static_cast<float>(world.Engine().ScreenHeight()));
  }
  bool Consumed() { return world.Engine().Input().pointerConsumed; }

  testing_support::TestWorld world;
  LocalRewardedAds ads;
  ClientPump pump;
  GameUnderOverlay game;
  RewardedVideoOverlay overlay;
  Heard heard;
  RecordingAdsListener listener;
  testing_support::RecordingPainter painter;
};

TEST_F(RewardedVideoOverlayTest, CountdownRunsInUnscaledTimeAndWatchingToTheEndReportsFinished) {
  // The pump passes on unscaled time, so the video must run on although scaled time stands still.
  world.Engine().Clock().timeScale = 0.0f;  // the game stands still behind the video
  Draw();
  EXPECT_TRUE(painter.calls.empty()) << "nothing before a video shows";

  StartVideo();
  // The frame that starts the video takes nothing off it: the full 2 s are left.
  EXPECT_EQ(Countdown(), "2");
  EXPECT_TRUE(painter.FindText("Skip"));
  EXPECT_TRUE(painter.FindText("Rewarded video"));
  // The first call is painted beneath all later ones, so it has to be the one that covers the
  // game.
  const auto backdrop = painter.calls.front();
  EXPECT_EQ(backdrop.rect.w, 540.0f);
  EXPECT_EQ(backdrop.rect.h, 960.0f);
  EXPECT_EQ(backdrop.color.a, 1.0f) << "full-screen and opaque";

  world.RunFrames(1);
  EXPECT_EQ(Countdown(), "2") << "1.75 s left still reads 2";
  world.RunFrames(3);
  // Four frames in, exactly 1 s is left. The number is rounded up, so it changes from 2 to 1 here
  // and reads 1 until the end.
  EXPECT_EQ(Countdown(), "1");
  world.RunFrames(3);
  EXPECT_EQ(Countdown(), "1") << "0.25 s left";
  EXPECT_TRUE(heard.empty());
  // The eighth frame after the start, 1 + 3 + 3 + 1, uses up the 2 s.
  world.RunFrames(1);
  EXPECT_EQ(heard, Heard{"Finished(rewardedVideo,Finished)"});
  Draw();
  EXPECT_TRUE(painter.calls.empty());
}

// A video with a picture of its own: the overlay hands it the stage and the
// time into the video, keeps the countdown, the title and the skip control
// around it, and the notifications are the plain card's.
TEST_F(RewardedVideoOverlayTest, AStagePainterDrawsTheVideoAtItsTimeInsideTheScreen) {
  std::vector<float> drawnAt;
  engine::RectF stage{};
  // The callback refers to this test's local variables, so the overlay must not be drawn after the
  // test body ends.
  overlay.SetStage([&](engine::Painter& p, const engine::RectF& r, float seconds, float unit) {
    drawnAt.push_back(seconds);
    stage = r;
    EXPECT_FLOAT_EQ(unit, 1.0f) << "a 540x960 screen is the design";
    p.FillRect(r, engine::Color{0.1f, 0.2f, 0.3f, 1.0f});
  });
  Draw();
  EXPECT_TRUE(drawnAt.empty()) << "no picture before a video shows";

  StartVideo();
  EXPECT_EQ(Countdown(), "2");
  EXPECT_TRUE(painter.FindText("Rewarded video"));
  EXPECT_TRUE(painter.FindText("Skip"));
  world.RunFrames(3);
  EXPECT_EQ(Countdown(), "2") << "1.25 s left";
  ASSERT_GE(drawnAt.size(), 2u);
  EXPECT_FLOAT_EQ(drawnAt.front(), 0.0f);
  // Three frames of 0.25 s have passed, and the stage gets the time gone by, not the time left.
  EXPECT_FLOAT_EQ(drawnAt.back(), 0.75f);
  // The picture lies inside the screen, clear of the skip control.
  EXPECT_GE(stage.x, 0.0f);
  EXPECT_LE(stage.x + stage.w, 540.0f);
  // Screen rectangles have y down, so the stage has to start at or below the control's bottom
  // edge.
  EXPECT_GE(stage.y, overlay.SkipButtonRect().y + overlay.SkipButtonRect().h);
  EXPECT_LE(stage.y + stage.h, 960.0f);
  EXPECT_GT(stage.h, 600.0f) << "most of the screen";
  // With the 3 frames above this makes 8, so a stage painter doesn't change the video's length.
  world.RunFrames(5);
  EXPECT_EQ(heard, Heard{"Finished(rewardedVideo,Finished)"});
}

TEST_F(RewardedVideoOverlayTest, SkipControlReportsSkippedAndTheGameUnderItGetsNoTap) {
  StartVideo();
  world.Input().Tap({270, 480});  // anywhere but the skip control
  world.RunFrames(2);
  EXPECT_TRUE(ads.Showing());
  EXPECT_TRUE(Consumed());

  world.Input().Tap(Skip());
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  EXPECT_TRUE(ads.Showing()) << "a press alone skips nothing";
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  // Four of the video's 8 frames have passed, so it was the skip that ended it and not the time.
  EXPECT_FALSE(ads.Showing());
  world.RunFrames(1);
  EXPECT_EQ(NoReady(heard), Heard{"Finished(rewardedVideo,Skipped)"});
  EXPECT_EQ(game.clicks, 0);
  EXPECT_TRUE(world.RunUntil([this] { return ads.IsReady(kPlacement); }, 10)) << "the next video loads";
}

TEST_F(RewardedVideoOverlayTest, APressThatSlidesOffTheSkipControlSkipsNothing) {
  StartVideo();
  world.Input().Touch(Skip());
  world.RunFrames(1);
  world.Input().Touch({270, 480});
  world.RunFrames(1);
  world.Input().Release();
  world.RunFrames(1);
  // Three frames in, 1.25 s are left, so a video still showing means the slide was not taken for a
  // skip.
  EXPECT_TRUE(ads.Showing());
  EXPECT_TRUE(heard.empty());
}

TEST_F(RewardedVideoOverlayTest, BackKeySkipsTheVideoAndTheGameDoesNotSeeIt) {
  StartVideo();
  world.Input().PressKey(engine::Key::Escape);
  world.RunFrames(2);
  EXPECT_EQ(NoReady(heard), Heard{"Finished(rewardedVideo,Skipped)"});
  EXPECT_EQ(game.backKey->presses, 0);
}

TEST_F(RewardedVideoOverlayTest, APressHeldWhenTheVideoEndsStaysTheOverlays) {
  StartVideo();
  world.Input().Touch({270, 480});
  world.RunFrames(1);
  // The finger stays down while the video runs out by itself. The release in the next frame then
  // finds no video, but it belongs to a press the overlay took.
  ASSERT_TRUE(world.RunUntil([this] { return !ads.Showing(); }, 20));
  world.Input().Release();
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  EXPECT_EQ(game.clicks, 0);
}

TEST_F(RewardedVideoOverlayTest, AListenerRemovedMidVideoHearsNothingMore) {
  // The lists are declared before the listeners that write into them, so they outlive them. Each
  // of the three listeners leaves differently: one is removed, one is destroyed, and the other
  // stays to the end and shows what the two missed.
  Heard otherHeard, goneHeard;
  RecordingAdsListener other(otherHeard);
  auto gone = std::make_unique<RecordingAdsListener>(goneHeard);
  ads.AddListener(&other);
  ads.AddListener(gone.get());
  StartVideo();
  world.RunFrames(2);

  ads.RemoveListener(&listener);
  gone.reset();  // a listener destroyed mid-video leaves by itself
  ASSERT_TRUE(world.RunUntil([this] { return !ads.Showing(); }, 20));
  world.RunFrames(1);
  // StartVideo emptied this list after the start, so anything in it now would have come after the
  // removal.
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(NoReady(otherHeard), (Heard{"Started(rewardedVideo)", "Finished(rewardedVideo,Finished)"}));
  EXPECT_EQ(goneHeard, Heard{"Started(rewardedVideo)"});

  // The same with the skip control.
  ASSERT_TRUE(world.RunUntil([this] { return ads.IsReady(kPlacement); }, 10));
  // Added back only once the video is ready: a load announcement in heard would make StartVideo's
  // exact comparison fail.
  ads.AddListener(&listener);
  otherHeard.clear();
  StartVideo();
  ads.RemoveListener(&other);
  world.Input().Tap(Skip());
  // Two frames for the tap's press and release and one more, far short of the video's end.
  world.RunFrames(3);
  EXPECT_FALSE(ads.Showing());
  EXPECT_EQ(otherHeard, Heard{"Started(rewardedVideo)"}) << "nothing after its removal";
  EXPECT_EQ(NoReady(heard), Heard{"Finished(rewardedVideo,Skipped)"});
}

TEST(RewardedVideoOverGameServices, TheVideoOnTopTakesTheInputFirst) {
  testing_support::TestWorld world(QuarterSecondFrames());
  services::LocalGameServicesOptions o;
  o.catalog.leaderboards = {{"board", "Top score"}};
  o.playerName = "Ada";
  o.signInFrames = 1;
  services::LocalGameServices client(o);
  LocalRewardedAds ads(AdOptions());
  // One pump updates both clients, so the screen and the video advance in the same frame.
  ClientPump pump(world.Engine(), [&](float dt) {
    client.Update(dt);
    ads.Update(dt);
  });
  // Made from the top down, the reverse of the game's order: their places
  // in the frame, not the order they were made in, say who sees the input first.
  RewardedVideoOverlay video(world.Engine(), ads);
  services::GameServicesOverlay screens(world.Engine(), client);
  GameUnderOverlay game(world.Engine());

  client.Initialize(client.ConfigureDefault());
  client.Activate();
  client.Authenticate({});
  ads.Initialize("game", false);
  ASSERT_TRUE(world.RunUntil([&] { return client.IsAuthenticated() && ads.IsReady(kPlacement); }, 10));
  // Both are opened before the next frame, the leaderboard first, and from then on the video lies
  // over it.
  client.ShowLeaderboard("board");
  ads.Show(kPlacement);
  world.RunFrames(1);

  // The close button lies under the video: tapping there closes nothing.
  const float h = static_cast<float>(world.Engine().ScreenHeight());
  world.Input().Tap(CentreOf(screens.CloseButtonRect(), h));
  world.RunFrames(2);
  EXPECT_TRUE(ads.Showing());
  EXPECT_EQ(client.OpenScreen(), LocalGameServices::Screen::Leaderboard);

  // The back key ends the video, not the screen under it...
  world.Input().PressKey(engine::Key::Escape);
  // Only a few of the video's 8 frames have gone by, so it is the key that ends it. One press may
  // close one layer only, which is why the leaderboard is checked as well.
  world.RunFrames(1);
  EXPECT_FALSE(ads.Showing());
  EXPECT_EQ(client.OpenScreen(), LocalGameServices::Screen::Leaderboard);
  // ...and the next one closes the screen.
  world.Input().PressKey(engine::Key::Escape);
  world.RunFrames(2);
  EXPECT_EQ(client.OpenScreen(), LocalGameServices::Screen::None);
  // Both presses were used up by the layers above, the first by the video and the second by the
  // screen.
  EXPECT_EQ(game.backKey->presses, 0);
  EXPECT_EQ(game.clicks, 0);
}

TEST_F(RewardedVideoOverlayTest, TestVideosSaySo) {
  // A separate pair, because the fixture's ads were already initialised with the flag off. The
  // fixture's pump doesn't know these ads, so the test updates them by hand.
  LocalRewardedAds testAds(AdOptions());
  RewardedVideoOverlay testOverlay(world.Engine(), testAds);
  testAds.Initialize("game", true);
  // 4 x 0.25 s is 1 s, twice the loading time, so a video is ready to show.
  for (int i = 0; i < 4; ++i) testAds.Update(0.25f);
  testAds.Show(kPlacement);
  painter.Reset();
  // The fixture's Draw would paint its own overlay, so this one is drawn directly. No update runs
  // after Show: the label has to be there from the first picture.
  testOverlay.DrawScreen(world.Engine(), painter);
  EXPECT_TRUE(painter.FindText("Test video"));
}

}  // namespace
