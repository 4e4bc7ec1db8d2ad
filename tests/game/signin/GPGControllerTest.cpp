/*
 * Drives the menu's sign-in controller against a scripted game-services client and checks what it
 * asks of that client and what the player sees. A test loads a small menu scene, clicks buttons or
 * lets held answers go, steps frames, and then reads the recorded calls, the widget's face and the
 * stored "loggedIn" value. Settings, score and controller keep static state that outlives a scene,
 * so the fixture drops it around every test. The last two tests swap the scripted client for none
 * at all and for the embedded local service.
 */
#include "game/signin/GPGController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "game/clients/Clients.h"
#include "game/clients/ClientsPump.h"
#include "game/clients/GPGSIds.h"
#include "game/flow/MainMenuUIController.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"
#include "game/signin/SignInWidgets.h"
#include "services/LocalGameServices.h"
#include "services/testing/FakeGameServices.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::GooglePlayGamesButton;
using dropshaft::GPGController;
using dropshaft::GPGSIds;
using dropshaft::MainMenuUIController;
using dropshaft::ScoreController;
using dropshaft::Settings;
using services::FakeGameServices;
using State = GooglePlayGamesButton::State;
using Request = FakeGameServices::Request;
using testing_support::TestWorld;

// 1/16 s is exact in binary, so summed frame times carry no rounding: 3 s are exactly 48 frames.
constexpr float kFrame = 0.0625f;
// Scene indices must not be negative: VisitMenu takes a negative active index to mean that nothing
// has been booted yet.
constexpr int kMenu = 0;
constexpr int kGame = 1;

// The parts of the menu scene these tests look at.
struct Menu {
  // These pointers own nothing and belong to the menu scene of one visit. After another scene
  // load, take a new Menu from VisitMenu instead of using the old one.
  GPGController* gpg = nullptr;
  GooglePlayGamesButton* signIn = nullptr;
  MainMenuUIController* menu = nullptr;
  engine::Button* leaderboard = nullptr;
  engine::Button* achievements = nullptr;
};

// The button becomes a child of the given parent. Under the menu's root that puts it below the
// canvas group, so locking the menu also stops its clicks.
engine::Button& AddButton(engine::Engine& e, engine::EntityId parent, std::string name) {
  engine::Entity& entity = engine::CreateUiElement(e, parent, std::move(name));
  entity.AddComponent<engine::UiImage>();
  return entity.AddComponent<engine::Button>();
}

// The menu scene as far as signing in goes: the menu's canvas group with the
// sign-in widget and the two screen buttons in it, and the controller.
void BuildMenu(engine::Engine& e) {
  auto& canvas = engine::CreateCanvas(e);
  engine::Entity& root = engine::CreateUiElement(e, canvas.GetEntity().Id(), "MainMenu");
  auto& group = root.AddComponent<engine::CanvasGroup>();
  auto& menu = root.AddComponent<MainMenuUIController>();
  // The four captions differ from each other, so a test can tell from the text alone which face
  // has been applied.
  dropshaft::GooglePlayGamesButtonDef def;
  def.logInText = "log in";
  def.loggingInText = "logging in";
  def.failedToLogInText = "failed";
  def.logOutText = "log out?";
  auto& signIn = dropshaft::CreateGooglePlayGamesButton(e, root.Id(), def);
  // The menu controller gets the engine button inside the widget, while the sign-in controller
  // below gets the whole widget, because it switches faces and not just input.
  menu.mainMenuCanvasGroup = &group;
  menu.googlePlayGamesButton = signIn.button;
  auto& gpg = e.CreateEntity("GPGController").AddComponent<GPGController>();
  gpg.loginButton = &signIn;
  gpg.leaderboardButton = &AddButton(e, root.Id(), "LeaderboardButton");
  gpg.achievementsButton = &AddButton(e, root.Id(), "AchievementsButton");
}

// Common ground for the sign-in tests: a preference store, an engine with a menu and a game scene,
// and clean static state. It installs no client, so a test built directly on it can choose its own
// or run without one.
class SignInFixture : public ::testing::Test {
 protected:
  SignInFixture() {
    // The body runs after the members are built, so the empty preference store is already in use
    // when the static state is dropped. In the destructor the same call runs before the store goes
    // away.
    Forget();
    world.Engine().RegisterScene(kMenu, BuildMenu);
    world.Engine().RegisterScene(kGame, [](engine::Engine& e) { e.CreateEntity("Game"); });
  }
  ~SignInFixture() override { Forget(); }

  // Drops only what the classes hold in statics and leaves the preference store alone. Called in
  // the middle of a test it therefore acts as a restart of the game, where remembered values must
  // come back from the store.
  static void Forget() {
    Settings::Forget();
    ScoreController::Forget();
    GPGController::Forget();
  }

  // Loads the menu (booting the engine the first time) and runs its start step.
  Menu VisitMenu() {
    // Booting works once, for an engine without an active scene; later visits are ordinary loads.
    // A load is given a frame of its own, so that the frame after this branch is the menu's start
    // step in both cases.
    if (world.Engine().ActiveSceneIndex() < 0) {
      world.Engine().BootScene(kMenu);
    } else {
      world.Engine().LoadScene(kMenu);
      world.RunFrames(1);
    }
    world.RunFrames(1);
    Menu m;
    // Looked up anew on each visit, because BuildMenu creates new objects for each load.
    m.gpg = world.Engine().FindObjectOfType<GPGController>();
    m.menu = world.Engine().FindObjectOfType<MainMenuUIController>();
    m.signIn = m.gpg->loginButton.Get();
    m.leaderboard = m.gpg->leaderboardButton.Get();
    m.achievements = m.gpg->achievementsButton.Get();
    return m;
  }

  // Runs until the sign-in widget rests visible after its last request, and
  // one frame more: routines run before animators, so a face that takes input
  // unlocks in the frame after it became visible.
  void Settle(const Menu& m) {
    // Without this first frame a widget that is still visible from its old face would end the wait
    // below at once, before the request had begun to hide it.
    world.RunFrames(1);
    // 40 frames are 2.5 s, well above one hide and one show. A failed assertion leaves just this
    // helper, so the calling test goes on and reports its own expectations as well.
    ASSERT_TRUE(world.RunUntil([&] { return m.signIn->IsVisible(); }, 40));
    world.RunFrames(1);
  }

  // The one scene-independent way a player reaches a button: a click that
  // the button takes only while it and the canvas groups above allow it.
  static void Click(engine::Button* button) { button->OnPointerClick(); }

  // Declaration order matters from here on: the scoped preferences refer to the store, and the
  // animation system and the pump refer to the world's engine. Destruction runs in reverse, so
  // nothing outlives what it refers to.
  engine::PrefsStore prefs;
  engine::ScopedPlayerPrefs usePrefs{prefs};
  TestWorld world{TestWorld::Options{.frameTime = kFrame}};
  engine::AnimationSystem animation{world.Engine()};
  dropshaft::ClientsPump pump{world.Engine()};
};

// Adds the scripted client. As members of the derived class, the client and its installation are
// gone before the base destroys the world.
class GPGControllerTest : public SignInFixture {
 protected:
  GPGControllerTest() { services.SetUserName("Ada"); }

  // The commands sent to the client, in order. The three queries are left out because they are
  // mere reads, which can be repeated from frame to frame and would make an exact comparison
  // depend on the frame count.
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& c : services.Calls())
      if (c.method != "IsAuthenticated" && c.method != "UserName" && c.method != "AvatarImage") out.push_back(c.method);
    return out;
  }

  // A first menu visit that signs in automatically and succeeds.
  Menu SignedInMenu() {
    // Must be stored before the visit, because the controller decides during its start step
    // whether to sign in by itself. The answer is not held here, so it arrives while Settle runs.
    prefs.SetInt("loggedIn", 1);
    Menu m = VisitMenu();
    Settle(m);
    EXPECT_TRUE(services.IsAuthenticated());
    return m;
  }

  // Declared before the scoped installation that points to it, so the client is uninstalled before
  // it is destroyed.
  FakeGameServices services;
  dropshaft::ScopedClients clients{&services, nullptr};
};

TEST_F(GPGControllerTest, FirstStartWithoutAStoredSignInConfiguresTheClientAndShowsLogIn) {
  Menu m = VisitMenu();
  EXPECT_TRUE(GPGController::Initialized());
  EXPECT_EQ(Methods(), (std::vector<std::string>{"ConfigureDefault", "Initialize", "SetDebugLogging", "Activate"}));
  EXPECT_EQ(services.CallsOf("SetDebugLogging").at(0).value, 1) << "debug logging on";
  EXPECT_EQ(m.signIn->CurrentState(), State::LogIn);
  EXPECT_TRUE(m.menu->InteractableMainMenu());
  Settle(m);
  // 60 frames are 3.75 s, so an attempt that was merely delayed would show up in the count below.
  world.RunFrames(60);
  EXPECT_EQ(services.CountOf("Authenticate"), 0u) << "no sign-in is attempted";
  EXPECT_EQ(m.signIn->text->text, "log in");
  EXPECT_TRUE(m.signIn->button->IsInteractable());
  // Checks for the key and not for its value, since a stored 0 would read like a missing entry to
  // a caller that defaults to 0.
  EXPECT_FALSE(prefs.HasKey("loggedIn")) << "nothing stored";
}

TEST_F(GPGControllerTest, AStoredSignInLocksTheMenuUntilTheClientAnswersThenReportsTheScoreAndShowsTheName) {
  prefs.SetInt("loggedIn", 1);
  // The score exists before the sign-in, so the controller has something to report as soon as the
  // client answers.
  ScoreController::SetScore(42, true);
  // Holding the answer keeps the sign-in open for as long as the test likes, which makes the
  // locked menu a state that can be examined.
  services.HoldAnswers(Request::Authenticate);
  Menu m = VisitMenu();

  EXPECT_EQ(services.CountOf("Authenticate"), 1u);
  EXPECT_TRUE(m.gpg->Authenticating());
  Settle(m);
  world.RunFrames(30);
  EXPECT_FALSE(m.menu->InteractableMainMenu()) << "locked while the client has not answered";
  EXPECT_FALSE(m.signIn->button->IsInteractable());
  EXPECT_EQ(m.signIn->text->text, "logging in");
  // Both clicks go straight to the buttons, so it is the buttons that refuse them while the menu
  // is locked.
  Click(m.leaderboard);
  Click(m.signIn->button.Get());
  EXPECT_EQ(services.CountOf("Authenticate"), 1u) << "a locked menu starts nothing";
  EXPECT_EQ(services.CountOf("ShowLeaderboard"), 0u);

  // The answer is handled in the following frame. The menu unlocks and the score goes out then,
  // while the widget still has to fade to its new face, so its caption is read only after Settle.
  services.ReleaseHeld(true);
  world.RunFrames(1);
  EXPECT_FALSE(m.gpg->Authenticating());
  EXPECT_TRUE(m.menu->InteractableMainMenu());
  const auto reports = services.CallsOf("ReportScore");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].value, 42);
  EXPECT_EQ(reports[0].id, GPGSIds::leaderboard_top_score);
  Settle(m);
  EXPECT_EQ(m.signIn->CurrentState(), State::LoggedIn);
  EXPECT_EQ(m.signIn->text->text, "Ada");
  EXPECT_TRUE(m.signIn->button->IsInteractable());
  EXPECT_EQ(prefs.GetInt("loggedIn"), 1);
}

TEST_F(GPGControllerTest, AFailedAutomaticSignInShowsTheFailureFaceForThreeSecondsAndKeepsTheStoredSignIn) {
  prefs.SetInt("loggedIn", 1);
  services.FailAnswers(Request::Authenticate);
  Menu m = VisitMenu();
  world.RunFrames(1);  // the answer: the 3 s start now
  EXPECT_FALSE(m.gpg->Authenticating());
  EXPECT_TRUE(m.menu->InteractableMainMenu());
  EXPECT_EQ(m.signIn->CurrentState(), State::FailedToLogIn);
  // 46 frames after the answer are 2.875 s, just short of the 3 s, so the failure face must still
  // be there.
  world.RunFrames(46);
  EXPECT_EQ(m.signIn->CurrentState(), State::FailedToLogIn);
  EXPECT_EQ(m.signIn->text->text, "failed");
  EXPECT_FALSE(m.signIn->button->IsInteractable());
  EXPECT_EQ(services.CountOf("ReportScore"), 0u);
  EXPECT_EQ(prefs.GetInt("loggedIn"), 1) << "the next start tries again";
  EXPECT_TRUE(Settings::LoggedIn());

  // Now 49 frames have passed since the answer, 3.0625 s, and the timer has run out.
  world.RunFrames(3);
  EXPECT_EQ(m.signIn->CurrentState(), State::LogIn);
  Settle(m);
  EXPECT_EQ(m.signIn->text->text, "log in");
  EXPECT_TRUE(m.signIn->button->IsInteractable());
}

TEST_F(GPGControllerTest, ReturningFromTheGameDoesNotConfigureAgainAndShowsTheClientsState) {
  for (const bool signedIn : {true, false}) {
    SCOPED_TRACE(signedIn);
    Menu m = VisitMenu();
    world.Engine().LoadScene(kGame);
    // One frame for the load and one for the game scene's first step, after which no menu is left
    // to notice the change made next.
    world.RunFrames(2);
    // The client's state changes while no menu is loaded. The new controller can show the right
    // face only by asking the client, not by relying on what the previous menu knew.
    services.SetAuthenticated(signedIn);
    // Drops the configuring calls of the very first visit, so the expectation below covers the
    // return alone.
    services.ClearCalls();

    m = VisitMenu();
    EXPECT_EQ(Methods(), std::vector<std::string>{}) << "neither configured nor signed in again";
    EXPECT_EQ(m.signIn->CurrentState(), signedIn ? State::LoggedIn : State::LogIn);
    Settle(m);
    EXPECT_EQ(m.signIn->text->text, signedIn ? "Ada" : "log in");
    EXPECT_TRUE(m.menu->InteractableMainMenu());
  }
}

TEST_F(GPGControllerTest, TheScreenButtonsSignInFirstWhenSignedOutAndAskForTheScreenInTheSameStep) {
  struct Case {
    const char* name;
    bool leaderboard;
    bool signedIn;
  };
  for (const Case c : {Case{"leaderboard, signed out", true, false}, Case{"achievements, signed out", false, false},
                       Case{"leaderboard, signed in", true, true}, Case{"achievements, signed in", false, true}}) {
    SCOPED_TRACE(c.name);
    // Set afresh for each case, because a signed-out case ends with a successful sign-in and
    // leaves the client signed in.
    services.SetAuthenticated(c.signedIn);
    services.HoldAnswers(Request::Authenticate);
    Menu m = VisitMenu();
    services.ClearCalls();

    // No Settle is needed first: the two screen buttons take clicks while the sign-in widget is
    // still fading in.
    Click(c.leaderboard ? m.leaderboard : m.achievements);
    if (c.signedIn) {
      EXPECT_EQ(Methods(), std::vector<std::string>{c.leaderboard ? "ShowLeaderboard" : "ShowAchievements"});
    } else {
      // No frame has run since the click, so both requests were made inside it, the sign-in first.
      EXPECT_EQ(Methods(),
                (std::vector<std::string>{"Authenticate", c.leaderboard ? "ShowLeaderboard" : "ShowAchievements"}))
          << "the show request does not wait for the sign-in";
      EXPECT_TRUE(m.gpg->Authenticating());
      EXPECT_FALSE(m.menu->InteractableMainMenu());
    }
    if (c.leaderboard) {
      EXPECT_EQ(services.CallsOf("ShowLeaderboard").at(0).id, GPGSIds::leaderboard_top_score);
    }
    // Answers what the case left open and leaves the menu, so the next case starts with no sign-in
    // under way.
    services.ReleaseHeld(true);
    world.RunFrames(1);
    world.Engine().LoadScene(kGame);
    world.RunFrames(1);
  }
}

TEST_F(GPGControllerTest, AScreenAskedForSignedOutOpensOnceAfterASuccessfulSignInAndNeverAfterAFailedOne) {
  struct Case {
    const char* name;
    bool leaderboard;
    bool signInSucceeds;
  };
  for (const Case c : {Case{"leaderboard, sign-in succeeds", true, true},
                       Case{"achievements, sign-in succeeds", false, true},
                       Case{"leaderboard, sign-in fails", true, false},
                       Case{"achievements, sign-in fails", false, false}}) {
    SCOPED_TRACE(c.name);
    const std::string screen = c.leaderboard ? "ShowLeaderboard" : "ShowAchievements";
    services.SetAuthenticated(false);
    services.HoldAnswers(Request::Authenticate);
    Menu m = VisitMenu();
    services.ClearCalls();

    Click(c.leaderboard ? m.leaderboard : m.achievements);
    // This request is made while signed out. The controller also has to remember the screen, which
    // the counts below show: 1 now, 2 after a successful sign-in, still 1 after a failed one.
    ASSERT_EQ(services.CountOf(screen), 1u) << "asked for at once, as before";
    services.ReleaseHeld(c.signInSucceeds);
    world.RunFrames(2);
    EXPECT_EQ(services.CountOf(screen), c.signInSucceeds ? 2u : 1u) << "asked for again once signed in";
    // The other screen must stay closed, so the controller has to remember which one was asked for
    // and not just that one was.
    EXPECT_EQ(services.CountOf(c.leaderboard ? "ShowAchievements" : "ShowLeaderboard"), 0u);

    // Nothing is left pending for a later sign-in from the sign-in button.
    services.SetAuthenticated(false);
    // The client has been signed out again and is set to accept the next sign-in. After a
    // successful case, a screen request that was kept instead of used up would now raise the count
    // from 2 to 3.
    services.AnswerNextUpdate(Request::Authenticate, true);
    Settle(m);
    Click(m.signIn->button.Get());
    world.RunFrames(3);
    EXPECT_EQ(services.CountOf(screen), c.signInSucceeds ? 2u : 1u);
    world.Engine().LoadScene(kGame);
    world.RunFrames(1);
  }
}

TEST_F(GPGControllerTest, TheSignInButtonSignsInWhenSignedOut) {
  Menu m = VisitMenu();
  // The widget's button refuses clicks until its face is visible, so clicking straight after the
  // visit would do nothing.
  Settle(m);
  services.HoldAnswers(Request::Authenticate);
  Click(m.signIn->button.Get());
  EXPECT_EQ(services.CountOf("Authenticate"), 1u);
  EXPECT_EQ(m.signIn->CurrentState(), State::LoggingIn);
  EXPECT_FALSE(m.menu->InteractableMainMenu());
  services.ReleaseHeld(true);
  world.RunFrames(1);
  EXPECT_EQ(m.signIn->CurrentState(), State::LoggedIn);
  EXPECT_EQ(prefs.GetInt("loggedIn"), 0 + 1) << "a manual sign-in is remembered too";
}

TEST_F(GPGControllerTest, DecliningTheLogOutChangesNothing) {
  Menu m = SignedInMenu();
  const auto stored = prefs.GetInt("loggedIn");
  services.ClearCalls();

  Click(m.signIn->button.Get());
  EXPECT_EQ(m.signIn->CurrentState(), State::LogOut) << "asks first, never signs out directly";
  EXPECT_EQ(services.CountOf("SignOut"), 0u);
  // The yes and no buttons belong to the log-out face, so the widget must finish switching before
  // one of them is clicked.
  Settle(m);
  EXPECT_FALSE(m.signIn->button->IsInteractable()) << "the yes and no buttons take the input";
  Click(m.signIn->logOutNoButton.Get());
  Settle(m);

  EXPECT_EQ(m.signIn->CurrentState(), State::LoggedIn);
  EXPECT_EQ(m.signIn->text->text, "Ada");
  // Going back to the signed-in face may read the name and the avatar again. Methods leaves such
  // reads out, so an empty list means that no command was sent.
  EXPECT_EQ(Methods(), std::vector<std::string>{});
  EXPECT_TRUE(services.IsAuthenticated());
  EXPECT_EQ(prefs.GetInt("loggedIn"), stored);
  EXPECT_TRUE(Settings::LoggedIn());
}

TEST_F(GPGControllerTest, ConfirmingTheLogOutSignsOutForgetsTheSignInAndShowsLogIn) {
  Menu m = SignedInMenu();
  Click(m.signIn->button.Get());
  Settle(m);
  Click(m.signIn->logOutYesButton.Get());
  // Nothing but the click has happened so far: signing out, storing 0 and choosing the next face
  // all take place inside it. Just the visible caption needs the Settle further down.
  EXPECT_EQ(services.CountOf("SignOut"), 1u);
  EXPECT_FALSE(services.IsAuthenticated());
  EXPECT_EQ(prefs.GetInt("loggedIn"), 0);
  EXPECT_EQ(m.signIn->CurrentState(), State::LogIn);
  Settle(m);
  EXPECT_EQ(m.signIn->text->text, "log in");
}

TEST_F(SignInFixture, WithoutAClientTheMenuSaysSoAndNeverLocks) {
  engine::LogCapture log;
  dropshaft::ScopedClients none{nullptr, nullptr};
  // With a stored sign-in the controller wants to sign in at start, which is what leads to the
  // failure face and the logged error here.
  prefs.SetInt("loggedIn", 1);
  Menu m = VisitMenu();
  EXPECT_FALSE(m.gpg->Authenticating());
  EXPECT_TRUE(m.menu->InteractableMainMenu());
  // Already failed after the start step: there is no answer to wait for, so the menu is not locked
  // even for a moment.
  EXPECT_EQ(m.signIn->CurrentState(), State::FailedToLogIn);
  EXPECT_EQ(log.Count(engine::LogLevel::Error,
                      "GPGController: no game-services client is installed; signing in is not possible."),
            1u);
}

// The whole path on the embedded service: the score reported after a sign-in
// is on the leaderboard the next time the game runs.
TEST_F(SignInFixture, TheLocalServiceKeepsTheReportedScoreAcrossARestart) {
  dropshaft::test::TempFolder folder;
  // Called once per simulated run. Both services get the same folder and player, so the second one
  // finds the file that the first one wrote.
  auto options = [&] {
    services::LocalGameServicesOptions o;
    o.catalog = GPGSIds::Catalog();
    o.dataFolder = folder.Path();
    o.playerName = "Ada";
    o.signInFrames = 3;
    o.avatarFrames = 2;
    // A fixed day keeps the result independent of the machine's clock.
    o.today = [] { return std::string("2025-01-31"); };
    return o;
  };
  engine::LogCapture log;
  ScoreController::SetScore(77, true);
  {
    // The inner block is the first run of the game. Its end uninstalls and destroys this service
    // before another one opens the same folder.
    services::LocalGameServices local(options());
    dropshaft::ScopedClients clients(&local, nullptr);
    Menu m = VisitMenu();
    Settle(m);
    Click(m.signIn->button.Get());
    ASSERT_TRUE(world.RunUntil([&] { return log.Contains(engine::LogLevel::Info, "Score reported successfully."); }, 60));
    EXPECT_EQ(prefs.GetInt("loggedIn"), 1);
    // Leaves the menu while the service is still alive, so the menu's objects are not left behind
    // with a client that is gone.
    world.Engine().LoadScene(kGame);
    world.RunFrames(1);
  }

  // A new process: the service starts from its file, the menu configures it
  // again and signs in on its own.
  Forget();
  services::LocalGameServices local(options());
  dropshaft::ScopedClients clients(&local, nullptr);
  Menu m = VisitMenu();
  // Nobody clicks in this second run. The sign-in comes from the value stored in the first one,
  // which survived Forget.
  ASSERT_TRUE(world.RunUntil([&] { return local.IsAuthenticated(); }, 60)) << "signed in automatically";
  // The client can be signed in a moment before the controller has handled the answer. One more
  // frame lets it unlock the menu, or the click would be refused.
  world.RunFrames(1);
  Click(m.leaderboard);
  ASSERT_EQ(local.OpenScreen(), services::LocalGameServices::Screen::Leaderboard);
  const auto rows = local.LeaderboardRows();
  // One row with 77, although the score was reported in the first run and may be reported again
  // after this sign-in.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].player, "Ada");
  EXPECT_EQ(rows[0].score, 77);
  EXPECT_TRUE(rows[0].localPlayer);
}

}  // namespace
