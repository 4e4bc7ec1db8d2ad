/*
 * Checks a smaller widget with one caption and one of several images. Set either applies the new
 * content at once, if the widget is hidden, or lets it hide first and then swaps the content
 * before showing it again. IsIdle is the signal that such a change is over, so the tests wait for
 * it before they look at the result or make the next change.
 */
#include "game/signin/GooglePlayLoginButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "game/signin/SignInWidgets.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::GooglePlayLoginButton;
using Kind = GooglePlayLoginButton::PredefinedImage;
using testing_support::TestWorld;

// Exact in binary, so frame times add up without rounding.
constexpr float kFrame = 0.0625f;

class GooglePlayLoginButtonTest : public ::testing::Test {
 protected:
  // Starting hidden or shown decides which path the first Set takes: hidden applies it inside the
  // call, shown waits for the hide.
  GooglePlayLoginButton& Make(bool startHidden) {
    dropshaft::GooglePlayLoginButtonDef def;
    def.text = "start";
    def.startHidden = startHidden;
    auto& canvas = engine::CreateCanvas(world.Engine());
    return dropshaft::CreateGooglePlayLoginButton(world.Engine(), canvas.GetEntity().Id(), def);
  }

  // The image fields differ in type: some are entities and can be passed directly, while for
  // customImage, a component, the tests pass its entity.
  static bool Shown(const engine::Entity* e) { return e->ActiveSelf(); }

  TestWorld world{TestWorld::Options{.frameTime = kFrame}};
  engine::AnimationSystem animation{world.Engine()};
};

TEST_F(GooglePlayLoginButtonTest, SetWhileHiddenAppliesAtOnceAndShows) {
  GooglePlayLoginButton& w = Make(true);
  w.Set(Kind::LOADING, "wait");
  EXPECT_EQ(w.text->text, "wait");
  EXPECT_TRUE(Shown(w.loadingImage.Get()));
  EXPECT_FALSE(w.IsIdle()) << "applied, but not yet shown";
  world.RunFrames(1);
  EXPECT_EQ(w.animator->CurrentStateName(), "Showing");
  ASSERT_TRUE(world.RunUntil([&] { return w.IsIdle(); }, 10));
}

TEST_F(GooglePlayLoginButtonTest, SetWhileIdleWaitsForTheHideAndIsNotIdleUntilTheShowEnds) {
  GooglePlayLoginButton& w = Make(false);
  // Lets the widget take its first step, so that Set meets one at rest and not one that is still
  // starting.
  world.RunFrames(1);
  w.Set(Kind::NOTHING, "bye");
  EXPECT_FALSE(w.IsIdle());
  EXPECT_EQ(w.text->text, "start") << "the caption changes only when hidden";
  world.RunFrames(1);
  ASSERT_EQ(w.animator->CurrentStateName(), "Hiding");
  EXPECT_EQ(w.text->text, "start");
  // The swap happens between the hide and the show. Waiting for the caption catches that moment,
  // when the content is new but the widget is not idle yet.
  ASSERT_TRUE(world.RunUntil([&] { return w.text->text == "bye"; }, 10));
  EXPECT_FALSE(w.IsIdle()) << "applied but still showing";
  ASSERT_TRUE(world.RunUntil([&] { return w.animator->IsInState("Idle"); }, 10));
  EXPECT_TRUE(w.IsIdle());
  EXPECT_FALSE(Shown(w.googlePlayLogoImage.Get()));
}

TEST_F(GooglePlayLoginButtonTest, EachImageKindShowsExactlyItsImage) {
  struct Case {
    Kind kind;
    bool loading, logo, custom;
  };
  const std::vector<Case> cases = {
      {Kind::NOTHING, false, false, false},
      {Kind::GOOGLE_PLAY_LOGO, false, true, false},
      {Kind::LOADING, true, false, false},
      {Kind::CUSTOM, false, false, true},
  };
  // One widget runs through all the kinds, so each row also proves that the image of the row
  // before was switched off.
  GooglePlayLoginButton& w = Make(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    w.Set(c.kind, "x");
    ASSERT_TRUE(world.RunUntil([&] { return w.IsIdle(); }, 20));
    EXPECT_EQ(Shown(w.loadingImage.Get()), c.loading);
    EXPECT_EQ(Shown(w.googlePlayLogoImage.Get()), c.logo);
    EXPECT_EQ(Shown(&w.customImage->GetEntity()), c.custom);
  }
}

TEST_F(GooglePlayLoginButtonTest, ACustomImageShowsTheWholeTextureOrNoSpriteWithoutOne) {
  GooglePlayLoginButton& w = Make(true);
  auto texture = std::make_shared<engine::Image>();
  texture->width = 5;
  texture->height = 3;
  // Four bytes for each of the 5 by 3 pixels, 60 in all.
  texture->rgba.assign(5 * 3 * 4, 0xFF);
  w.Set(Kind::CUSTOM, "me", texture);
  const engine::Sprite& sprite = w.customImage->overrideSprite;
  ASSERT_FALSE(sprite.Empty());
  EXPECT_FLOAT_EQ(sprite.rect.w, 5.0f);
  EXPECT_FLOAT_EQ(sprite.rect.h, 3.0f);
  EXPECT_FLOAT_EQ(sprite.pivot.x, 0.0f);

  ASSERT_TRUE(world.RunUntil([&] { return w.IsIdle(); }, 20));
  // No texture is passed this time. The custom image stays active, but the sprite made from the
  // earlier texture must be gone.
  w.Set(Kind::CUSTOM, "no picture");
  ASSERT_TRUE(world.RunUntil([&] { return w.IsIdle(); }, 20));
  EXPECT_TRUE(Shown(&w.customImage->GetEntity()));
  EXPECT_TRUE(w.customImage->overrideSprite.Empty());
}

TEST_F(GooglePlayLoginButtonTest, InteractableAndRaycastReachTheWidgetsOwnButtonAndImage) {
  GooglePlayLoginButton& w = Make(false);
  // The widget's setters should act on the button and the image of its own entity, so these are
  // read directly as well as through the widget's getters.
  auto* button = w.GetEntity().GetComponent<engine::Button>();
  auto* image = w.GetEntity().GetComponent<engine::UiImage>();
  w.SetInteractable(false);
  w.SetRaycast(false);
  EXPECT_FALSE(button->interactable);
  EXPECT_FALSE(image->raycastTarget);
  EXPECT_FALSE(w.Interactable());
  EXPECT_FALSE(w.Raycast());
  w.SetInteractable(true);
  w.SetRaycast(true);
  EXPECT_TRUE(w.Interactable());
  EXPECT_TRUE(w.Raycast());
}

}  // namespace
