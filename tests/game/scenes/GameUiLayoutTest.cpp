#include "game/scenes/GameUi.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/Entity.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/clients/Clients.h"
#include "game/run/ProcessState.h"
#include "services/testing/FakeGameServices.h"
#include "services/testing/FakeRewardedAds.h"
#include "support/TestWorld.h"

namespace {

bool Overlap(const engine::RectF& a, const engine::RectF& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool Inside(const engine::RectF& inner, const engine::RectF& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.w <= outer.x + outer.w + 0.5f &&
         inner.y + inner.h <= outer.y + outer.h + 0.5f;
}
std::string Show(const engine::RectF& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
         std::to_string(r.h) + ")";
}

// The game scene's UI as the game builds it, on a phone, a landscape
// desktop window and a small phone.
class GameUiLayout : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  GameUiLayout() : world({.screenWidth = GetParam().first, .screenHeight = GetParam().second}) {
    dropshaft::ResetProcessState();
    dropshaft::scenes::BuildGameUi(world.Engine());
  }
  ~GameUiLayout() override { dropshaft::ResetProcessState(); }

  engine::RectF RectOf(const std::string& name) {
    engine::Entity* e = world.Engine().FindByName(name);
    if (e == nullptr) throw std::runtime_error("no entity named " + name);
    return e->GetComponent<engine::RectTransform>()->ScreenRect();
  }
  engine::RectF Screen() const {
    return {0.0f, 0.0f, static_cast<float>(GetParam().first), static_cast<float>(GetParam().second)};
  }

  engine::PrefsStore prefs;
  engine::ScopedPlayerPrefs prefsScope{prefs};
  services::FakeGameServices services;
  services::FakeRewardedAds ads;
  dropshaft::ScopedClients clients{&services, &ads};
  testing_support::TestWorld world;
};

TEST_P(GameUiLayout, TheOffersCountdownBarIsClearOfItsButtons) {
  const engine::RectF bar = RectOf("CountdownTrack");
  const engine::RectF card = RectOf("ContinueCard");
  EXPECT_TRUE(Inside(card, Screen())) << "card " << Show(card);
  EXPECT_TRUE(Inside(bar, card)) << "bar " << Show(bar) << " card " << Show(card);
  for (const char* button : {"ContinueButton", "RestartButton", "ContinueSeconds", "ContinueHint"})
    EXPECT_FALSE(Overlap(bar, RectOf(button))) << button << " " << Show(RectOf(button)) << " bar " << Show(bar);
}

TEST_P(GameUiLayout, ThePlayerBadgeSitsInTheTopBarBesideTheScore) {
  const engine::RectF badge = RectOf("GooglePlayLoginButton");
  const engine::RectF pause = RectOf("PauseButton");
  EXPECT_TRUE(Inside(badge, Screen())) << Show(badge);
  // In the band of the pause button at the top, not down in the shaft.
  EXPECT_LE(badge.y + badge.h, pause.y + pause.h + 1.0f) << "badge " << Show(badge) << " pause " << Show(pause);
  EXPECT_FALSE(Overlap(badge, pause));
  EXPECT_FALSE(Overlap(badge, RectOf("ComboText")));
  // Clear of the digits of a four-digit score (0.6 of the font size each,
  // centred in the score's box; the box itself is wider than any score).
  const engine::RectF box = RectOf("ScoreText");
  const float scale = box.w / 700.0f;  // the box is 700 reference pixels wide
  const float digits = 4 * 0.6f * 128.0f * scale;
  const engine::RectF score{box.x + (box.w - digits) / 2, box.y, digits, box.h};
  EXPECT_FALSE(Overlap(badge, score)) << "badge " << Show(badge) << " score " << Show(score);
}

// The HUD has ground: the top band lies behind the score, the badge and the
// pause button, so the rows scroll under them and never through them.
TEST_P(GameUiLayout, TheTopBandLiesBehindTheScoreTheBadgeAndThePauseButton) {
  world.RunFrames(1);
  const engine::RectF band = RectOf("TopBand");
  EXPECT_EQ(band.y, 0.0f) << "the band starts at the screen's top " << Show(band);
  EXPECT_EQ(band.w, Screen().w) << "and spans its width";
  for (const char* name : {"ScoreText", "GooglePlayLoginButton", "PauseButton", "DailyCaption"})
    EXPECT_TRUE(Inside(RectOf(name), band)) << name << " " << Show(RectOf(name)) << " band " << Show(band);
  EXPECT_FALSE(Overlap(RectOf("ComboText"), band)) << "the combo stands over the shaft, outlined";
}

// A phone's notch and bars: the controls move inside the safe area, the
// band grows up over the part the phone keeps.
TEST_P(GameUiLayout, TheHudKeepsInsideTheSafeArea) {
  world.RunFrames(1);
  const engine::RectF before = RectOf("PauseButton");
  const engine::Insets insets{.top = 60.0f, .right = 24.0f, .bottom = 30.0f, .left = 24.0f};
  world.Engine().SetSafeArea(insets);
  world.RunFrames(1);
  const engine::RectF pause = RectOf("PauseButton");
  const engine::RectF badge = RectOf("GooglePlayLoginButton");
  EXPECT_GE(pause.y, insets.top) << Show(pause);
  EXPECT_LE(pause.x + pause.w, Screen().w - insets.right) << Show(pause);
  EXPECT_GE(badge.x, insets.left) << Show(badge);
  EXPECT_NEAR(pause.y - before.y, insets.top, 1.0f) << "moved down by the inset";
  const engine::RectF band = RectOf("TopBand");
  EXPECT_EQ(band.y, 0.0f);
  EXPECT_TRUE(Inside(pause, band)) << "the band still lies behind it " << Show(band);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, GameUiLayout,
                         ::testing::Values(std::pair{540, 960}, std::pair{1280, 720}, std::pair{360, 800}),
                         [](const auto& sizes) {
                           return std::to_string(sizes.param.first) + "x" + std::to_string(sizes.param.second);
                         });

}  // namespace
