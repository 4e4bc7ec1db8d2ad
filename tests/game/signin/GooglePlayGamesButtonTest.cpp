/*
 * Checks the sign-in widget on its own, without the controller: a request names a face, the widget
 * hides, swaps its parts and caption, shows again and then takes input if that face allows it.
 * Tests make requests directly, step frames of fixed length and look at the active parts, the
 * caption and the animator's state. A scripted client supplies the name and the avatar. The timing
 * cases matter most, since a new request can arrive during a fade, during the wait for input or
 * while the failure timer runs.
 */
#include "game/signin/GooglePlayGamesButton.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "game/clients/Clients.h"
#include "game/clients/ClientsPump.h"
#include "game/signin/SignInWidgets.h"
#include "services/testing/FakeGameServices.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::GooglePlayGamesButton;
using State = GooglePlayGamesButton::State;
using testing_support::TestWorld;

// Frames of 1/16 s: exact in binary, so 3 s are exactly 48 frames.
constexpr float kFrame = 0.0625f;

// Four bytes per pixel, so 6 by 4 gives 96 bytes. The buffer has to match the stated size; the
// tests look at the size and not at the colours.
engine::Image Picture(int width, int height) {
  engine::Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<std::size_t>(width * height * 4), 0x80);
  return image;
}

// The client is signed in with a known name from the start, so the signed-in face has a caption to
// show without any sign-in taking place.
class GooglePlayGamesButtonTest : public ::testing::Test {
 protected:
  GooglePlayGamesButtonTest() {
    services.SetAuthenticated(true);
    services.SetUserName("Ada");
    dropshaft::GooglePlayGamesButtonDef def;
    def.logInText = "log in";
    def.loggingInText = "logging in";
    def.failedToLogInText = "failed";
    def.logOutText = "log out?";
    auto& canvas = engine::CreateCanvas(world.Engine());
    widget = &dropshaft::CreateGooglePlayGamesButton(world.Engine(), canvas.GetEntity().Id(), def);
    world.RunFrames(1);  // Start wires the yes and no buttons
  }

  // Runs frames until the widget rests visible again after a request (each
  // fade takes 0.2 s). The first frame takes the request's "Hide".
  void Settle() {
    world.RunFrames(1);
    // At 0.2 s per fade, hiding and showing take about 4 frames each, so 20 frames leave ample
    // room.
    ASSERT_TRUE(world.RunUntil([&] { return widget->IsVisible(); }, 20));
    // Routines run before animators: a face that takes input unlocks in the
    // frame after it became visible.
    world.RunFrames(1);
  }

  // Reads the part's own active flag. It tells which face has been applied even while the widget
  // as a whole is hidden or fading.
  static bool Shown(const engine::Component* part) { return part->GetEntity().ActiveSelf(); }

  // The animation system and the pump are built on this world's engine, so it has to be declared
  // first and destroyed last.
  TestWorld world{TestWorld::Options{.frameTime = kFrame}};
  engine::AnimationSystem animation{world.Engine()};
  services::FakeGameServices services;
  dropshaft::ScopedClients clients{&services, nullptr};
  dropshaft::ClientsPump pump{world.Engine()};
  // Owned by the world's engine; the fixture merely points to it.
  GooglePlayGamesButton* widget = nullptr;
};

TEST_F(GooglePlayGamesButtonTest, EachFaceShowsItsPartsAndCaptionAndTakesInputOnlyWhereItShould) {
  struct Case {
    State state;
    bool logIn, loggingIn, failed, avatar, yesNo;
    std::string caption;
    bool takesInput;
  };
  // One widget goes through all the rows, and the order matters. The failure row starts a 48-frame
  // timer that later requests do not cancel. The two rows after it finish in about ten frames
  // each, before the timer would switch the face to "log in".
  const std::vector<Case> cases = {
      {State::LogIn, true, false, false, false, false, "log in", true},
      {State::LoggingIn, false, true, false, false, false, "logging in", false},
      {State::FailedToLogIn, false, false, true, false, false, "failed", false},
      {State::LoggedIn, false, false, false, true, false, "Ada", true},
      {State::LogOut, false, false, false, false, true, "log out?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    switch (c.state) {
      case State::LogIn: widget->LogIn(); break;
      case State::LoggingIn: widget->LoggingIn(); break;
      case State::FailedToLogIn: widget->FailedToLogIn(); break;
      case State::LoggedIn: widget->LoggedIn(); break;
      case State::LogOut: widget->LogOut([] {}); break;
    }
    EXPECT_EQ(widget->CurrentState(), c.state);
    EXPECT_FALSE(widget->Interactible()) << "no input between a request and its face being visible";
    Settle();
    EXPECT_EQ(Shown(widget->logInImage.Get()), c.logIn);
    EXPECT_EQ(Shown(widget->loggingInImage.Get()), c.loggingIn);
    EXPECT_EQ(Shown(widget->failedToLogInImage.Get()), c.failed);
    EXPECT_EQ(Shown(widget->avatarImage.Get()), c.avatar);
    EXPECT_EQ(Shown(widget->logOutYesButton.Get()), c.yesNo);
    EXPECT_EQ(Shown(widget->logOutNoButton.Get()), c.yesNo);
    EXPECT_EQ(widget->text->text, c.caption);
    EXPECT_EQ(widget->Interactible(), c.takesInput) << "once visible";
  }
}

TEST_F(GooglePlayGamesButtonTest, ARequestWhileHiddenSwitchesTheFaceAtOnceThenShows) {
  ASSERT_TRUE(widget->IsHidden()) << "the widget is built hidden";
  widget->LoggingIn();
  EXPECT_EQ(widget->text->text, "logging in") << "switched inside the request";
  EXPECT_TRUE(Shown(widget->loggingInImage.Get()));
  world.RunFrames(1);
  // The widget goes straight to showing. There is no old face to hide, so a "Hiding" state here
  // would mean a needless fade.
  EXPECT_EQ(widget->animator->CurrentStateName(), "Showing");
  Settle();
}

TEST_F(GooglePlayGamesButtonTest, RequestsWhileHidingApplyTheLastOneAndTheWidgetStillShows) {
  widget->LogIn();
  Settle();
  widget->LoggingIn();
  world.RunFrames(1);
  ASSERT_EQ(widget->animator->CurrentStateName(), "Hiding");
  EXPECT_EQ(widget->text->text, "log in") << "the old face stays while it hides";
  widget->LoggedIn();
  world.RunFrames(1);
  // The third request within the same hide. LoggedIn is replaced before it was ever applied, which
  // is why the avatar must stay inactive below.
  widget->LogOut([] {});
  Settle();
  EXPECT_EQ(widget->CurrentState(), State::LogOut);
  EXPECT_EQ(widget->text->text, "log out?");
  EXPECT_TRUE(Shown(widget->logOutYesButton.Get()));
  EXPECT_FALSE(Shown(widget->avatarImage.Get()));
  // It rests there: the repeated "Hide" does not hide the new face again.
  world.RunFrames(10);
  EXPECT_TRUE(widget->IsVisible());
  EXPECT_EQ(widget->text->text, "log out?");
}

TEST_F(GooglePlayGamesButtonTest, AFaceReplacedBeforeItWasVisibleNeverUnlocksTheButton) {
  widget->LogIn();  // applied at once, showing; waits to unlock
  world.RunFrames(1);
  ASSERT_EQ(widget->animator->CurrentStateName(), "Showing");
  widget->LoggingIn();
  Settle();
  // Extra frames for a wait left over from the replaced "log in" face. If it were still running,
  // it would unlock the button now that the widget is visible.
  world.RunFrames(5);
  EXPECT_EQ(widget->text->text, "logging in");
  EXPECT_FALSE(widget->Interactible());
}

TEST_F(GooglePlayGamesButtonTest, TheFailureFaceReturnsToLogInAfterThreeSecondsOfGameTime) {
  // The 3 s count from the request and not from the moment the face is fully visible, so the
  // fade-in is part of the 48 frames.
  widget->FailedToLogIn();
  world.RunFrames(47);  // 2.9375 s
  EXPECT_EQ(widget->CurrentState(), State::FailedToLogIn);
  EXPECT_EQ(widget->text->text, "failed");
  EXPECT_FALSE(widget->Interactible());
  world.RunFrames(1);  // 3 s
  EXPECT_EQ(widget->CurrentState(), State::LogIn);
  Settle();
  EXPECT_EQ(widget->text->text, "log in");
  EXPECT_TRUE(widget->Interactible());
}

TEST_F(GooglePlayGamesButtonTest, TheFailureTimerSwitchesToLogInEvenAfterALaterRequest) {
  widget->FailedToLogIn();
  world.RunFrames(16);
  widget->LoggedIn();
  Settle();
  // Settle ends after at most 22 frames, so no more than 38 of the timer's 48 have passed and the
  // signed-in face must still be there.
  ASSERT_EQ(widget->text->text, "Ada");
  // 16 + 40 frames alone exceed 48, so the timer has fired by now, however long Settle took.
  world.RunFrames(40);
  EXPECT_EQ(widget->CurrentState(), State::LogIn);
}

TEST_F(GooglePlayGamesButtonTest, TheFailureTimerStandsStillWhileTheGameIsPaused) {
  widget->FailedToLogIn();
  engine::Time::SetTimeScale(0.0f);
  // 80 frames would be 5 s at normal speed, more than enough for the timer if it ignored the time
  // scale.
  world.RunFrames(80);
  EXPECT_EQ(widget->CurrentState(), State::FailedToLogIn);
  // The time scale is global, so it has to be put back for the tests that follow. The check above
  // is an EXPECT, which cannot leave the test before this line.
  engine::Time::SetTimeScale(1.0f);
  // One frame more than the 48 that 3 s need, so the test does not hang on the exact frame in
  // which time starts again.
  world.RunFrames(49);
  EXPECT_EQ(widget->CurrentState(), State::LogIn);
}

TEST_F(GooglePlayGamesButtonTest, TheAvatarIsPolledUntilTheClientHasItThenShownWhole) {
  widget->LoggedIn();
  Settle();
  world.RunFrames(5);
  EXPECT_TRUE(widget->avatarImage->overrideSprite.Empty()) << "no avatar yet: nothing shown, still polling";

  // The picture arrives after the face has settled, and a single frame is enough for the polling
  // to pick it up.
  services.SetAvatar(Picture(6, 4));
  world.RunFrames(1);
  const engine::Sprite& sprite = widget->avatarImage->overrideSprite;
  ASSERT_FALSE(sprite.Empty());
  EXPECT_EQ(sprite.image->width, 6);
  EXPECT_FLOAT_EQ(sprite.rect.x, 0.0f);
  EXPECT_FLOAT_EQ(sprite.rect.y, 0.0f);
  EXPECT_FLOAT_EQ(sprite.rect.w, 6.0f);
  EXPECT_FLOAT_EQ(sprite.rect.h, 4.0f);
  EXPECT_FLOAT_EQ(sprite.pivot.x, 0.0f);
  EXPECT_FLOAT_EQ(sprite.pivot.y, 0.0f);

  services.SetAvatar(std::nullopt);
  world.RunFrames(3);
  EXPECT_EQ(widget->avatarImage->overrideSprite.image->width, 6)
      << "the sprite keeps its own copy of the client's picture";
}

TEST_F(GooglePlayGamesButtonTest, YesRunsTheCallbackAndNoReturnsToLoggedInWithAFreshAvatar) {
  services.SetAvatar(Picture(2, 2));
  int confirmed = 0;
  widget->LogOut([&] { ++confirmed; });
  Settle();

  // The width tells the pictures apart: 2 would mean that the old sprite was kept, 8 that the
  // avatar was fetched again.
  services.SetAvatar(Picture(8, 8));  // a new picture, to see that it is loaded again
  widget->logOutNoButton->OnPointerClick();
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(widget->CurrentState(), State::LoggedIn);
  Settle();
  EXPECT_EQ(widget->text->text, "Ada");
  EXPECT_EQ(widget->avatarImage->overrideSprite.image->width, 8);
  EXPECT_TRUE(widget->Interactible());

  widget->LogOut([&] { ++confirmed; });
  Settle();
  // No frame runs between the click and the checks, so the callback is called inside the click.
  widget->logOutYesButton->OnPointerClick();
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(widget->CurrentState(), State::LogOut) << "the widget itself goes nowhere; the callback decides";
}

}  // namespace
