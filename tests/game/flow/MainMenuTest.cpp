/*
 * Drives the main menu by clicks and key presses and checks its texts, its stored flags and its
 * two ways out, into the game or to quitting. The fixture registers a builder for the menu as
 * scene 0 and for a marked game scene as scene 1. A visit runs the menu builder again and repoints
 * the fixture's pointers, so a test must visit before it uses them. Preferences belong to the
 * environment and outlast a visit, which sets a first visit apart from later ones. Two further
 * tests check frame settings and an entity kept across scene loads without that fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "FlowTestKit.h"
#include "engine/application/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"
#include "game/flow/DownloadButton.h"
#include "game/flow/DontDestroyOnLoad.h"
#include "game/flow/Initializer.h"
#include "game/flow/MainMenuUIController.h"
#include "game/flow/StoreLink.h"

namespace {
using dropshaft::DownloadButton;
using dropshaft::MainMenuUIController;
using flow_test::FlowEnvironment;

// Marks the game scene once it has been built.
class GameSceneMarker : public engine::Component {};

// The menu scene with the parts this test looks at; rebuilt at every visit.
class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() {
    // The builder captures the fixture, so a new visit stores the new menu's addresses in it. A
    // pointer a test copied out before that visit would still refer to the old scene.
    env.Engine().RegisterScene(0, [this](engine::Engine& e) { BuildMenu(e); });
    env.Engine().RegisterScene(1, [](engine::Engine& e) { e.CreateEntity("Game").AddComponent<GameSceneMarker>(); });
  }

  void BuildMenu(engine::Engine& e) {
    engine::Entity& root = e.CreateEntity("MainMenu");
    auto& group = root.AddComponent<engine::CanvasGroup>();
    menu = &root.AddComponent<MainMenuUIController>();
    menu->mainMenuCanvasGroup = &group;
    menu->googlePlayGamesButton = &flow_test::MakeButton(e, "GooglePlayGames");
    menu->playButton = &flow_test::MakeButton(e, "Play");
    menu->fadeAnimator = &flow_test::MakeAnimator(e, "Fade", flow_test::FadeController());
    menu->topScoreText = &flow_test::MakeText(e, "TopScore", topScoreTemplate);
    menu->introductionTextScore = &flow_test::MakeText(e, "Introduction", "Tilt to steer");

    engine::Entity& panel = e.CreateEntity("DownloadPanel");
    download = &panel.AddComponent<DownloadButton>();
    download->panel = &panel;
    download->dunmereDownloadButton = &flow_test::MakeButton(e, "Download");
  }

  // Boots the menu and runs its first frame.
  void Visit() {
    // The scene index is negative until something has been booted. The first visit therefore
    // boots, and later ones go through an ordinary scene load, which replaces the menu already
    // there.
    if (env.Engine().ActiveSceneIndex() < 0)
      env.Engine().BootScene(0);
    else
      env.Engine().LoadScene(0);
    env.Frame(2);
  }
  bool IntroShown() const { return menu->introductionTextScore->GetEntity().ActiveSelf(); }
  bool DownloadShown() const { return download->GetEntity().ActiveSelf(); }
  bool RunUntilFaded() {
    return env.world.RunUntil([&] { return menu->fadeAnimator->IsInState("FadeOutCompleted"); }, 100);
  }

  FlowEnvironment env;
  // Read while the menu is being built, so a test that wants another template has to set it before
  // its visit.
  std::string topScoreTemplate = "BEST {0}";
  MainMenuUIController* menu = nullptr;
  DownloadButton* download = nullptr;
};

TEST_F(MainMenuTest, ShowsTheBestScoreThroughTheTemplate) {
  Visit();
  EXPECT_EQ(menu->topScoreText->text, "BEST 0") << "a fresh installation";
  EXPECT_EQ(menu->TopScoreTextTemplate(), "BEST {0}");

  dropshaft::ScoreController::SetScore(1234, true);
  // The score is changed between visits, and the new visit starts again from the raw template:
  // "BEST {0}" with 1234 gives "BEST 1234".
  Visit();
  EXPECT_EQ(menu->topScoreText->text, "BEST 1234");
}

TEST_F(MainMenuTest, ABadTemplateIsShownAsItIsAndLoggedNotThrown) {
  // The menu supplies a single number, which is argument 0. "{1}" asks for a second one, so
  // formatting fails, the raw template stays on screen and exactly one error is logged.
  topScoreTemplate = "BEST {1}";
  Visit();
  EXPECT_EQ(menu->topScoreText->text, "BEST {1}");
  EXPECT_EQ(env.world.Log().Texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(MainMenuTest, OneTimeTextsShowOnTheFirstVisitOnlyAndAreStoredAtOnce) {
  Visit();
  EXPECT_TRUE(IntroShown());
  EXPECT_TRUE(DownloadShown());
  EXPECT_TRUE(env.prefs.HasKey("introduced"));
  EXPECT_EQ(env.prefs.GetInt("introduced"), 1);
  EXPECT_EQ(env.prefs.GetInt("downloadPanel"), 1);

  Visit();
  EXPECT_FALSE(IntroShown());
  EXPECT_FALSE(DownloadShown());

  // A restart of the process reads the same flags back.
  FlowEnvironment::Reset();
  Visit();
  EXPECT_FALSE(IntroShown());
  EXPECT_FALSE(DownloadShown());
}

TEST_F(MainMenuTest, OnlyAStoredOneCountsAsShown) {
  struct Case {
    int stored;
    bool shown;
  };
  // The stored value is compared with 1 itself, not tested for being non-zero: 2, 0 and -1 still
  // show the panel and 1 hides it. After each visit the value is 1, so every round has to store
  // its own value first.
  for (const Case c : {Case{2, true}, Case{0, true}, Case{-1, true}, Case{1, false}}) {
    SCOPED_TRACE(c.stored);
    env.prefs.SetInt("downloadPanel", c.stored);
    Visit();
    EXPECT_EQ(DownloadShown(), c.shown);
    EXPECT_EQ(env.prefs.GetInt("downloadPanel"), 1) << "rewritten as shown";
  }
}

TEST_F(MainMenuTest, TheDownloadButtonOpensTheConfiguredStoreLink) {
  Visit();
  // A reference to the application's own list, so the later clicks show up in it without asking
  // again.
  const std::vector<std::string>& opened = env.Engine().App().OpenedUrls();
  download->dunmereDownloadButton->OnPointerClick();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], dropshaft::StoreLink::defaultUrl);

  ::setenv(dropshaft::StoreLink::environmentVariable, "https://example.org/dropshaft-store", 1);
  // The same button is clicked again without a new visit, so the link must be looked up at the
  // click and not kept from when the menu was built.
  download->dunmereDownloadButton->OnPointerClick();
  ::unsetenv(dropshaft::StoreLink::environmentVariable);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "https://example.org/dropshaft-store");
}

TEST_F(MainMenuTest, PlayFadesOutThenLoadsTheGameAndTakesNoSecondClick) {
  Visit();
  menu->playButton->OnPointerClick();
  // The button's image stops taking pointer hits within the click itself, before a frame has run,
  // so a second click has nothing to land on during the fade.
  EXPECT_FALSE(menu->playButton->TargetImage()->raycastTarget);
  EXPECT_EQ(env.Engine().RequestedScene(), std::nullopt) << "nothing loads before the fade has completed";
  env.Frame();
  EXPECT_EQ(env.Engine().ActiveSceneIndex(), 0);
  // The load waits for the fade, whose length the test leaves open. It accepts any moment within
  // 100 frames and fails after that.
  ASSERT_TRUE(env.world.RunUntil([&] { return env.Engine().ActiveSceneIndex() == 1; }, 100));
  EXPECT_NE(env.Engine().FindObjectOfType<GameSceneMarker>(), nullptr);
  EXPECT_FALSE(env.Engine().App().QuitRequested());
}

TEST_F(MainMenuTest, EscapeFadesOutAndQuitsOnceOnly) {
  Visit();
  env.world.Input().PressKey(engine::Key::Escape);
  env.Frame();
  EXPECT_TRUE(menu->Exiting());
  EXPECT_FALSE(env.Engine().App().QuitRequested());
  env.world.Input().PressKey(engine::Key::Escape);  // ignored: already exiting
  ASSERT_TRUE(env.world.RunUntil([&] { return env.Engine().App().QuitRequested(); }, 100));
  EXPECT_EQ(env.Engine().ActiveSceneIndex(), 0);
}

TEST_F(MainMenuTest, EscapeBelongsToTheSettingsPanelWhileItIsVisible) {
  Visit();
  menu->SetSettingsPanelVisible(true);
  env.world.Input().PressKey(engine::Key::Escape);
  // Thirty frames give a wrongly started fade time to show. The animator must still be in its
  // resting state, and the exit flag must be unset.
  env.Frame(30);
  EXPECT_FALSE(menu->Exiting());
  EXPECT_TRUE(menu->fadeAnimator->IsInState("Clear"));
}

TEST_F(MainMenuTest, EscapeDuringThePlayFadeRequestsBothTheLoadAndTheQuit) {
  Visit();
  // Both inputs arrive before the next frame, so the play request is already pending when Escape
  // is handled. Exiting does not cancel it: one fade ends in both the scene change and the quit
  // request.
  menu->playButton->OnPointerClick();
  env.world.Input().PressKey(engine::Key::Escape);
  env.Frame();
  EXPECT_TRUE(menu->Exiting());
  ASSERT_TRUE(env.world.RunUntil([&] { return env.Engine().ActiveSceneIndex() == 1; }, 100));
  EXPECT_TRUE(env.Engine().App().QuitRequested());
}

TEST_F(MainMenuTest, InteractableFlagsSwitchTheMenuAndTheSignInButton) {
  Visit();
  EXPECT_TRUE(menu->InteractableMainMenu());
  menu->SetInteractableMainMenu(false);
  EXPECT_FALSE(menu->mainMenuCanvasGroup->interactable);
  EXPECT_FALSE(menu->playButton->IsInteractable() && menu->InteractableMainMenu());
  // The sign-in button has its own flag, apart from the canvas group that switches the menu as a
  // whole.
  menu->SetInteractableGooglePlayGamesButton(false);
  EXPECT_FALSE(menu->googlePlayGamesButton->interactable);
  EXPECT_FALSE(menu->InteractableGooglePlayGamesButton());
}

TEST(InitializerTest, FixesTheFrameSettingsForTheProcess) {
  FlowEnvironment env;
  env.Engine().CreateEntity("Init").AddComponent<dropshaft::Initializer>();
  env.Frame();
  const engine::Application& app = env.Engine().App();
  EXPECT_EQ(app.VSyncCount(), 0);
  EXPECT_EQ(app.TargetFrameRate(), 60);
  EXPECT_TRUE(app.NeverSleep());
  EXPECT_FLOAT_EQ(env.Engine().Clock().fixedDeltaTime, 0.016f);
}

TEST(DontDestroyOnLoadTest, KeepsItsEntityAcrossSceneLoads) {
  FlowEnvironment env;
  engine::Engine& e = env.Engine();
  // These references turn false once their entity is destroyed, so they can be tested after the
  // load, where a plain pointer could not.
  engine::Ref<engine::Entity> kept, dropped;
  e.RegisterScene(0, [&](engine::Engine& en) {
    engine::Entity& k = en.CreateEntity("Kept");
    k.AddComponent<dropshaft::DontDestroyOnLoad>();
    kept = &k;
    dropped = &en.CreateEntity("Dropped");
  });
  // Scene 1 builds nothing, so an entity that is still alive after the load must have been carried
  // over from scene 0.
  e.RegisterScene(1, [](engine::Engine&) {});
  e.BootScene(0);
  e.LoadScene(1);
  env.Frame();
  EXPECT_TRUE(kept);
  EXPECT_FALSE(dropped);
}

}  // namespace
