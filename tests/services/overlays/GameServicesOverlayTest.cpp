/*
 * Checks what the leaderboard and achievement screens draw and which taps and back-key presses
 * they keep from the game beneath. The fixture signs a local client in on prepared records; tests
 * open a screen on the client, feed input through the world, run frames and then look at the
 * painter's texts, the client's open screen and the game's counters. Drawing is separate from the
 * frames: a test calls Draw itself to see the current state.
 */
#include "services/overlays/GameServicesOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "GameUnderOverlay.h"
#include "support/RecordingPainter.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::test::TempFolder;
using engine::Vector2;
using overlay_test::CentreOf;
using overlay_test::ClientPump;
using overlay_test::GameUnderOverlay;
using services::GameServicesOverlay;
using services::LocalGameServices;
using Screen = LocalGameServices::Screen;

constexpr const char* kBoard = "CgkBoardIdentifier";
constexpr const char* kFirst = "CgkFirstAchievement";
constexpr const char* kSteps = "CgkStepsAchievement";
constexpr const char* kLast = "CgkLastAchievement";

// Records with three other players on the leaderboard and some progress.
constexpr const char* kRecords = R"({
  "achievements": {
    "CgkFirstAchievement": {"steps": 0, "unlocked": true},
    "CgkStepsAchievement": {"steps": 2, "unlocked": false}
  },
  "leaderboards": {
    "CgkBoardIdentifier": [
      {"player": "Grace", "score": 40, "date": "2024-05-01"},
      {"player": "Bartholomew Alexander Fitzgerald-Smythe", "score": 95, "date": "2024-04-02"},
      {"player": "Linus", "score": 12, "date": "2024-03-03"}
    ]
  }
})";

// Members are destroyed in reverse order, so the overlay, the game and the pump go before the
// client and the world they were built on. The client and what follows it are optionals because
// the constructor body has to write the records and fill the options first.
class GameServicesOverlayTest : public ::testing::Test {
 protected:
  GameServicesOverlayTest() {
    // Written before the client is made, so that the stored players and progress are there for it
    // to load.
    TempFolder::WriteText(dir / std::string(LocalGameServices::FileName), kRecords);
    services::LocalGameServicesOptions o;
    o.catalog.achievements = {{kFirst, "First Drop", 0}, {kSteps, "Five Runs", 5}, {kLast, "Untouched", 0}};
    o.catalog.leaderboards = {{kBoard, "Top score"}};
    o.dataFolder = dir.Path();
    o.playerName = "Ada";
    o.signInFrames = 1;
    o.avatarFrames = 1;
    // A fixed day makes the date of the score reported below predictable.
    o.today = [] { return std::string("2024-06-01"); };
    client.emplace(o);
    // The lambda goes through the optional at each frame, so it also updates a client that a test
    // puts in place of this one.
    pump.emplace(world.Engine(), [this](float dt) { client->Update(dt); });
    game.emplace(world.Engine());
    overlay.emplace(world.Engine(), *client);

    client->Initialize(client->ConfigureDefault());
    client->Activate();
    client->Authenticate({});
    EXPECT_TRUE(world.RunUntil([this] { return client->IsAuthenticated(); }, 10));
    // Reported after sign-in. 60 falls between the stored 95 and 40, which puts Ada second of
    // four.
    client->ReportScore(60, kBoard, {});
    world.RunFrames(2);
  }

  void Draw() {
    // Without the reset, calls from an earlier draw would still be counted, and the checks for an
    // empty screen would fail.
    painter.Reset();
    overlay->DrawScreen(world.Engine(), painter);
  }
  float ScreenH() { return static_cast<float>(world.Engine().ScreenHeight()); }
  bool Consumed() { return world.Engine().Input().pointerConsumed; }
  // The texts drawn that are one of `wanted`, in draw order.
  std::vector<std::string> DrawnOf(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const std::string& t : painter.Texts())
      if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) out.push_back(t);
    return out;
  }

  TempFolder dir;
  testing_support::TestWorld world;
  std::optional<LocalGameServices> client;
  std::optional<ClientPump> pump;
  std::optional<GameUnderOverlay> game;
  std::optional<GameServicesOverlay> overlay;
  testing_support::RecordingPainter painter;
};

TEST_F(GameServicesOverlayTest, DrawsNothingWhileNoScreenIsOpen) {
  Draw();
  EXPECT_TRUE(painter.calls.empty());
  EXPECT_FALSE(overlay->IsOpen());
  EXPECT_EQ(overlay->Order(), GameServicesOverlay::kOrder);
}

TEST_F(GameServicesOverlayTest, LeaderboardScreenDrawsItsRowsBestFirst) {
  client->ShowLeaderboard(kBoard);
  Draw();
  const std::vector<std::string> texts = painter.Texts();
  EXPECT_EQ(texts.front(), "Close");
  EXPECT_TRUE(painter.FindText("Top score"));
  // Giving the expected texts as the filter leaves just the order and the number of times each was
  // drawn to compare.
  EXPECT_EQ(DrawnOf({"#1", "#2", "#3", "#4"}), (std::vector<std::string>{"#1", "#2", "#3", "#4"}));
  EXPECT_EQ(DrawnOf({"95", "60", "40", "12"}), (std::vector<std::string>{"95", "60", "40", "12"}));
  EXPECT_EQ(DrawnOf({"Ada", "Grace", "Linus"}), (std::vector<std::string>{"Ada", "Grace", "Linus"}));
  EXPECT_TRUE(painter.FindText("2024-06-01")) << "the local best's date";

  // A name too long for its column is cut with an ellipsis, never drawn
  // over the score beside it.
  const auto longName = painter.FindText("Bartholomew");
  ASSERT_TRUE(longName);
  EXPECT_NE(longName->text, "Bartholomew Alexander Fitzgerald-Smythe");
  // The three bytes are the UTF-8 form of the ellipsis, a single character.
  EXPECT_EQ(longName->text.substr(longName->text.size() - 3), "\xE2\x80\xA6");
  const auto score = painter.FindText("95");
  ASSERT_TRUE(score);
  const float scoreLeft = score->rect.x - score->rect.w;  // drawn right-aligned at its x
  EXPECT_LT(longName->rect.x + longName->rect.w, scoreLeft);

  // Every row lies inside the screen.
  for (const auto& call : painter.calls) {
    EXPECT_GE(call.rect.y, 0.0f) << call.text;
    EXPECT_LE(call.rect.y + call.rect.h, ScreenH()) << call.text;
  }
}

TEST_F(GameServicesOverlayTest, AnEmptyLeaderboardSaysSo) {
  // The new client is built in the same optional, hence at the same address, so the overlay made
  // on the old one now shows this one. No frame may run between reset and emplace, as the pump
  // would call into an empty optional.
  client.reset();
  services::LocalGameServicesOptions o;
  // No data folder is set and no score is reported here, so the board has no rows.
  o.catalog.leaderboards = {{kBoard, "Top score"}};
  o.playerName = "Ada";
  o.signInFrames = 1;
  client.emplace(o);
  client->Initialize(client->ConfigureDefault());
  client->Activate();
  client->Authenticate({});
  ASSERT_TRUE(world.RunUntil([this] { return client->IsAuthenticated(); }, 10));
  client->ShowLeaderboard(kBoard);
  Draw();
  EXPECT_TRUE(painter.FindText("No scores yet"));
  EXPECT_FALSE(painter.FindText("#1"));
}

TEST_F(GameServicesOverlayTest, AchievementsScreenShowsEachAchievementLockedOrUnlockedWithProgress) {
  client->ShowAchievements();
  Draw();
  EXPECT_TRUE(painter.FindText("Achievements"));
  EXPECT_TRUE(painter.FindText("1 of 3 unlocked"));
  EXPECT_EQ(DrawnOf({"First Drop", "Five Runs", "Untouched"}),
            (std::vector<std::string>{"First Drop", "Five Runs", "Untouched"}))
      << "in the catalog's order";
  // The three states come from the records: the first is stored as unlocked, the second has 2 of
  // its 5 steps, and the last has no record at all.
  EXPECT_EQ(DrawnOf({"Unlocked", "2 / 5", "Locked"}), (std::vector<std::string>{"Unlocked", "2 / 5", "Locked"}));

  // Progress made while the screen is open shows at the next draw.
  client->IncrementAchievement(kSteps, 3);
  world.RunFrames(2);
  Draw();
  // 2 + 3 reaches the 5 steps, so the middle row turns from a count to "Unlocked" and the total
  // rises from 1 to 2.
  EXPECT_EQ(DrawnOf({"Unlocked", "2 / 5", "Locked"}), (std::vector<std::string>{"Unlocked", "Unlocked", "Locked"}));
  EXPECT_TRUE(painter.FindText("2 of 3 unlocked"));
}

TEST_F(GameServicesOverlayTest, CloseButtonClosesTheScreenAndTheGameUnderItGetsNoTap) {
  client->ShowLeaderboard(kBoard);
  // The button's rectangle has y down and the pointer has y up, hence the conversion.
  const Vector2 close = CentreOf(overlay->CloseButtonRect(), ScreenH());

  // A tap on a row does nothing but is still the overlay's.
  world.Input().Tap({270, 480});
  // A tap takes two frames, the press in the first and the release in the second, and both have to
  // be consumed.
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  EXPECT_EQ(client->OpenScreen(), Screen::Leaderboard);

  // Pressed on the close button, slid off and released: still open.
  world.Input().Touch(close);
  world.RunFrames(1);
  world.Input().Touch({270, 480});
  world.RunFrames(1);
  world.Input().Release();
  world.RunFrames(1);
  EXPECT_EQ(client->OpenScreen(), Screen::Leaderboard);

  world.Input().Tap(close);
  world.RunFrames(2);
  EXPECT_TRUE(Consumed()) << "the release that closed it is the overlay's too";
  EXPECT_EQ(client->OpenScreen(), Screen::None);
  // The game's button covers the whole screen, so a single tap let through anywhere would show up
  // here.
  EXPECT_EQ(game->clicks, 0);
  Draw();
  EXPECT_TRUE(painter.calls.empty());

  // Closed, it leaves the pointer to the game.
  world.Input().Tap(close);
  world.RunFrames(2);
  // The same spot as before, now counted by the game: it was the open screen that held the earlier
  // taps back.
  EXPECT_EQ(game->clicks, 1);
}

TEST_F(GameServicesOverlayTest, BackKeyClosesTheScreenAndTheGameDoesNotSeeIt) {
  client->ShowAchievements();
  world.Input().PressKey(engine::Key::Escape);
  world.RunFrames(1);
  EXPECT_EQ(client->OpenScreen(), Screen::None);
  EXPECT_EQ(game->backKey->presses, 0);
  // Just the press is hidden from the game's GetKeyDown; the held state is left as it is.
  EXPECT_TRUE(world.Engine().Input().GetKey(engine::Key::Escape)) << "the key still reads as held";

  world.Input().PressKey(engine::Key::Escape);
  world.RunFrames(2);
  EXPECT_EQ(game->backKey->presses, 1) << "with no screen open the game has the back key";
}

TEST_F(GameServicesOverlayTest, APressHeldWhenTheBackKeyClosesTheScreenStaysTheOverlays) {
  // The press begins while the screen is open and outlives it by a frame. Its release still has to
  // be consumed, or the game would be handed the end of a touch it never saw begin.
  client->ShowLeaderboard(kBoard);
  world.Input().Touch({270, 480});
  world.RunFrames(1);
  world.Input().PressKey(engine::Key::Escape);
  world.RunFrames(1);
  ASSERT_EQ(client->OpenScreen(), Screen::None);
  world.Input().Release();
  world.RunFrames(1);
  EXPECT_TRUE(Consumed());
  EXPECT_EQ(game->clicks, 0);
}

// A click needs press and release on the same side. Here the game gets the press and the overlay
// the release, so neither may act.
TEST_F(GameServicesOverlayTest, APressBegunOnTheGameBeforeTheScreenOpenedClicksNothing) {
  world.Input().Touch({270, 480});
  world.RunFrames(1);
  client->ShowAchievements();
  world.Input().Release();
  world.RunFrames(1);
  EXPECT_EQ(game->clicks, 0);
  EXPECT_EQ(client->OpenScreen(), Screen::Achievements) << "a release alone is no click on the overlay either";
}

TEST_F(GameServicesOverlayTest, SigningOutClosesTheScreen) {
  client->ShowLeaderboard(kBoard);
  client->SignOut();
  // No frame runs between signing out and drawing, so the screen has to be gone at once.
  Draw();
  EXPECT_TRUE(painter.calls.empty());
  world.Input().Tap({270, 480});
  world.RunFrames(2);
  EXPECT_EQ(game->clicks, 1);
}

}  // namespace
