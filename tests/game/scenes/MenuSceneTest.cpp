#include "game/scenes/MenuScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/application/Application.h"
#include "engine/input/InputState.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/Screenshot.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SoftwareCanvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "game/clients/Clients.h"
#include "game/clients/ClientsPump.h"
#include "game/clients/GPGSIds.h"
#include "game/flow/MainMenuUIController.h"
#include "game/flow/RunResult.h"
#include "game/identity/SceneIndex.h"
#include "game/profile/Comfort.h"
#include "game/profile/InputMode.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"
#include "game/replay/RunDirector.h"
#include "game/run/ProcessState.h"
#include "game/sound/AudioController.h"
#include "game/sound/Haptics.h"
#include "game/widgets/UiKit.h"
#include "game/world/InputController.h"
#include "services/testing/FakeGameServices.h"
#include "services/testing/FakeRewardedAds.h"
#include "support/TestWorld.h"

namespace {

using dropshaft::InputMode;
using dropshaft::MainMenuUIController;
using dropshaft::ScoreController;
using dropshaft::Settings;

// Marks the game scene once it has been built.
class GameSceneMarker : public engine::Component {};

void ForgetProcessState() {
  dropshaft::ResetProcessState();
}

// The menu as the game builds it, headless, with the pointer handled by
// the UI system, animators running, client doubles pumped and an in-memory
// preference store; the stores and the registry are emptied around it.
class MenuSceneTest : public ::testing::Test {
 protected:
  explicit MenuSceneTest(testing_support::TestWorld::Options options = {}) : world(options) {
    ForgetProcessState();
    world.Input().SetGyroscope(true);
    E().RegisterScene(dropshaft::SceneIndex::Menu, dropshaft::scenes::BuildMenuScene);
    E().RegisterScene(1, [](engine::Engine& e) { e.CreateEntity("Game").AddComponent<GameSceneMarker>(); });
  }
  ~MenuSceneTest() override { ForgetProcessState(); }

  engine::Engine& E() { return world.Engine(); }

  // Boots the menu and lets its fade-in finish.
  void Boot() {
    E().BootScene(0);
    world.RunFrames(30);
  }

  engine::Entity& Named(const std::string& name) {
    engine::Entity* e = E().FindByName(name);
    if (e == nullptr) throw std::runtime_error("no entity named " + name);
    return *e;
  }
  template <typename T>
  T& Get(const std::string& name) {
    T* c = Named(name).GetComponent<T>();
    if (c == nullptr) throw std::runtime_error(name + " lacks the component");
    return *c;
  }
  MainMenuUIController& Menu() { return *E().FindObjectOfType<MainMenuUIController>(); }
  engine::Animator& SettingsPanel() { return Get<engine::Animator>("SettingsPanel"); }

  // Taps the middle of an element's rectangle on the screen, as a player would.
  void Tap(const std::string& name) {
    const engine::RectF r = Get<engine::RectTransform>(name).ScreenRect();
    world.Input().Tap({r.x + r.w * 0.5f, static_cast<float>(E().ScreenHeight()) - (r.y + r.h * 0.5f)});
    world.RunFrames(3);
  }
  void PressEscape() {
    world.Input().PressKey(engine::Key::Escape);
    world.RunFrames(1);
  }
  bool RunUntil(const std::function<bool()>& done) { return world.RunUntil(done, 300); }

  void OpenSettings() {
    Tap("SettingsButton");
    ASSERT_TRUE(RunUntil([&] { return SettingsPanel().IsInState("Visible"); }));
  }

  engine::PrefsStore prefs;
  engine::ScopedPlayerPrefs prefsScope{prefs};
  services::FakeGameServices services;
  services::FakeRewardedAds ads;
  dropshaft::ScopedClients clients{&services, &ads};
  testing_support::TestWorld world;
  engine::AnimationSystem animation{world.Engine()};
  dropshaft::ClientsPump pump{world.Engine()};
  engine::UiSystem ui{world.Engine()};
};

TEST_F(MenuSceneTest, ShowsTheStoredBestScoreAndTheOneTimeTextsOnlyOnTheFirstVisit) {
  ScoreController::SetScore(42, true);
  ScoreController::Forget();  // read back from the store, as at a new start
  Boot();

  EXPECT_EQ(Get<engine::Text>("TopScoreText").text, "BEST 42");
  EXPECT_TRUE(Named("IntroductionText").ActiveInHierarchy());
  EXPECT_TRUE(Named("DownloadPanel").ActiveInHierarchy());
  EXPECT_TRUE(Settings::Introduced());
  EXPECT_EQ(prefs.GetInt("downloadPanel", 0), 1);

  E().LoadScene(0);
  world.RunFrames(2);
  EXPECT_EQ(Get<engine::Text>("TopScoreText").text, "BEST 42");
  EXPECT_FALSE(Named("IntroductionText").ActiveInHierarchy());
  EXPECT_FALSE(Named("DownloadPanel").ActiveInHierarchy());
}

TEST_F(MenuSceneTest, TheDownloadPanelsCloseControlHidesIt) {
  Boot();
  ASSERT_TRUE(Named("DownloadPanel").ActiveInHierarchy());
  Tap("DownloadCloseButton");
  EXPECT_FALSE(Named("DownloadPanel").ActiveInHierarchy());
}

TEST_F(MenuSceneTest, PlayFadesOutAndThenLoadsTheGameKeepingTheControllers) {
  Boot();
  Tap("PlayButton");
  // The fade plays first; the game comes only once it is black.
  EXPECT_EQ(E().ActiveSceneIndex(), 0);
  EXPECT_TRUE(Get<engine::Animator>("Fade").IsInState("FadingOut"));
  ASSERT_TRUE(RunUntil([&] { return E().ActiveSceneIndex() == 1; }));
  EXPECT_NE(E().FindObjectOfType<GameSceneMarker>(), nullptr);
  EXPECT_NE(E().FindObjectOfType<dropshaft::AudioController>(), nullptr);
  EXPECT_NE(E().FindObjectOfType<dropshaft::InputController>(), nullptr);
  EXPECT_FALSE(E().App().QuitRequested());
}

TEST_F(MenuSceneTest, EscapeClosesTheOpenSettingsPanelAndASecondEscapeAsksToQuit) {
  Boot();
  OpenSettings();
  EXPECT_FALSE(Menu().InteractableMainMenu());
  // The panel's backdrop takes presses meant for the menu behind it.
  Tap("PlayButton");
  EXPECT_FALSE(Get<engine::Animator>("Fade").IsInState("FadingOut"));

  PressEscape();
  ASSERT_TRUE(RunUntil([&] { return SettingsPanel().IsInState("Hidden"); }));
  world.RunFrames(2);
  EXPECT_TRUE(Menu().InteractableMainMenu());
  EXPECT_FALSE(E().App().QuitRequested());

  PressEscape();
  EXPECT_TRUE(Menu().AskingToQuit());
  EXPECT_FALSE(SettingsPanel().IsInState("Showing")) << "the second press is the menu's, not the panel's";
}

// The back key on the menu asks before the game quits: again, or STAY,
// takes the question away; only QUIT quits.
TEST_F(MenuSceneTest, TheBackKeyAsksBeforeQuitting) {
  Boot();
  engine::Animator& panel = Get<engine::Animator>("QuitPanel");
  PressEscape();
  ASSERT_TRUE(RunUntil([&] { return panel.IsInState("Visible"); }));
  Tap("PlayButton");
  EXPECT_FALSE(Get<engine::Animator>("Fade").IsInState("FadingOut")) << "the question covers the menu";

  PressEscape();
  ASSERT_TRUE(RunUntil([&] { return panel.IsInState("Hidden"); }));
  EXPECT_FALSE(Menu().AskingToQuit());

  PressEscape();
  ASSERT_TRUE(RunUntil([&] { return panel.IsInState("Visible"); }));
  Tap("StayButton");
  ASSERT_TRUE(RunUntil([&] { return panel.IsInState("Hidden"); }));
  world.RunFrames(60);
  EXPECT_FALSE(E().App().QuitRequested());

  PressEscape();
  ASSERT_TRUE(RunUntil([&] { return panel.IsInState("Visible"); }));
  Tap("QuitButton");
  ASSERT_TRUE(RunUntil([&] { return E().App().QuitRequested(); }));
  EXPECT_EQ(E().ActiveSceneIndex(), 0);
}

// Each control of the settings panel, tapped, changes the stored setting:
// read back after the settings are forgotten, as a new start would.
TEST_F(MenuSceneTest, SettingsControlsStoreTheirChoice) {
  struct Case {
    const char* control;
    std::function<bool()> stored;
  };
  const Case cases[] = {
      {"TapnHoldModeToggle", [] { return Settings::GetInputMode() == InputMode::TAP_N_HOLD; }},
      {"TiltModeToggle", [] { return Settings::GetInputMode() == InputMode::TILT; }},
      {"MusicButton", [] { return !Settings::Music(); }},
      {"SoundButton", [] { return !Settings::Sound(); }},
      {"HighTiltSensivityButton", [] { return Settings::GetTiltSensivity() == dropshaft::TiltSensivity::HIGH; }},
      {"LowQualityButton", [] { return Settings::Quality() == 0; }},
  };
  Boot();
  ASSERT_TRUE(Settings::Music());
  ASSERT_TRUE(Settings::Sound());
  ASSERT_EQ(Settings::GetInputMode(), InputMode::TILT);
  OpenSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Tap(c.control);
    world.RunFrames(1);  // the store persists itself at the end of a frame
    Settings::Forget();
    EXPECT_TRUE(c.stored());
  }
  EXPECT_EQ(E().App().QualityLevel(), 0);
  EXPECT_TRUE(Get<engine::Toggle>("TiltModeToggle").IsOn());
  EXPECT_FALSE(Get<engine::Toggle>("TapnHoldModeToggle").IsOn());
}

// BLOOM switches the High level's glow for the process and says so in words.
TEST_F(MenuSceneTest, TheBloomButtonSwitchesTheGlowAndSaysSo) {
  Boot();
  OpenSettings();
  engine::Text& caption = *Named("BloomButton").GetComponentInChildren<engine::Text>();
  EXPECT_EQ(caption.text, "ON");
  EXPECT_TRUE(E().App().Bloom());
  Tap("BloomButton");
  EXPECT_EQ(caption.text, "OFF");
  EXPECT_FALSE(E().App().Bloom()) << "the glow of the High level is off";
  Tap("BloomButton");
  EXPECT_TRUE(E().App().Bloom());
}

// The switches say ON or OFF in words as well as colour; the comfort
// switches are stored at once.
TEST_F(MenuSceneTest, TheSwitchesSayOnOrOffInWords) {
  Boot();
  OpenSettings();
  auto words = [&](const char* button) { return Named(button).GetComponentInChildren<engine::Text>()->text; };
  EXPECT_EQ(words("MusicButton"), "MUSIC ON");
  EXPECT_EQ(words("SoundButton"), "SOUND ON");
  EXPECT_EQ(words("ReducedMotionButton"), "LESS MOTION OFF");
  Tap("MusicButton");
  EXPECT_EQ(words("MusicButton"), "MUSIC OFF");
  Tap("ReducedMotionButton");
  EXPECT_EQ(words("ReducedMotionButton"), "LESS MOTION ON");
  EXPECT_EQ(prefs.GetInt("reducedMotion", 0), 1);
  Tap("LargerTextButton");
  EXPECT_EQ(words("LargerTextButton"), "LARGER TEXT ON");
  EXPECT_EQ(prefs.GetInt("largerText", 0), 1);
  EXPECT_GT(engine::Text::GlobalScale(), 1.0f) << "every caption draws larger";
  dropshaft::Comfort::ForgetForTesting();
}

// HAPTICS is offered only where something can buzz; it says ON or OFF in
// words, is stored at once under "haptics" and buzzes once as it turns on.
// Until the player chooses, it is on unless less motion was asked for.
TEST_F(MenuSceneTest, TheHapticsSwitchIsOfferedWhereSomethingCanBuzz) {
  auto words = [&] { return Named("HapticsButton").GetComponentInChildren<engine::Text>()->text; };
  {
    SCOPED_TRACE("nothing to buzz");
    Boot();
    OpenSettings();
    EXPECT_EQ(E().FindByName("HapticsButton"), nullptr);
  }
  bool present = true;
  E().App().SetVibrator([](int) {}, [&present] { return present; });
  {
    SCOPED_TRACE("a controller that rumbles, since unplugged");
    present = false;
    E().LoadScene(0);
    world.RunFrames(2);
    OpenSettings();
    EXPECT_EQ(E().FindByName("HapticsButton"), nullptr);
  }
  present = true;
  E().LoadScene(0);
  world.RunFrames(2);
  OpenSettings();
  EXPECT_EQ(words(), "HAPTICS ON");
  Tap("HapticsButton");
  EXPECT_EQ(words(), "HAPTICS OFF");
  EXPECT_EQ(prefs.GetInt("haptics", -1), 0);
  EXPECT_TRUE(E().App().Vibrations().empty()) << "turning it off buzzes nothing";
  Tap("HapticsButton");
  EXPECT_EQ(words(), "HAPTICS ON");
  EXPECT_EQ(prefs.GetInt("haptics", -1), 1);
  EXPECT_EQ(E().App().Vibrations(), std::vector<int>{dropshaft::Haptics::kSwitchedOnMs});

  // Chosen, it holds whatever less motion says; unchosen, less motion turns it off.
  Tap("ReducedMotionButton");
  EXPECT_EQ(words(), "HAPTICS ON");
  prefs.DeleteKey("haptics");
  dropshaft::Comfort::ForgetForTesting();
  E().LoadScene(0);
  world.RunFrames(2);
  OpenSettings();
  EXPECT_EQ(words(), "HAPTICS OFF");
  dropshaft::Comfort::ForgetForTesting();
}

// A device without a tilt sensor says why TILT cannot be chosen.
TEST_F(MenuSceneTest, WithoutASensorTheReasonIsShown) {
  world.Input().SetGyroscope(false);
  Boot();
  OpenSettings();
  EXPECT_NE(Get<engine::Text>("TILT SENSITIVITY Label").text.find("NO SENSOR"), std::string::npos);
  EXPECT_FALSE(Get<engine::Button>("LowTiltSensivityButton").interactable);
}

// TILT SENSITIVITY counts only while TILT steers: dimmed, its choices
// taking no press, under TAP & HOLD.
TEST_F(MenuSceneTest, TiltSensitivityIsDimmedUnlessTiltSteers) {
  Boot();
  OpenSettings();
  Tap("TapnHoldModeToggle");
  EXPECT_FALSE(Get<engine::Button>("LowTiltSensivityButton").interactable);
  EXPECT_LT(Get<engine::Text>("TILT SENSITIVITY Label").color.a, 0.5f);
  Tap("TiltModeToggle");
  EXPECT_TRUE(Get<engine::Button>("LowTiltSensivityButton").interactable);
  EXPECT_EQ(Get<engine::Text>("TILT SENSITIVITY Label").color.a, 1.0f);
}

TEST_F(MenuSceneTest, SignInWidgetAndServiceButtonsAreWired) {
  Boot();
  EXPECT_EQ(services.CountOf("Activate"), 1u);
  Tap("LeaderboardButton");
  ASSERT_GE(services.CallsOf("ShowLeaderboard").size(), 1u);
  EXPECT_EQ(services.CallsOf("ShowLeaderboard")[0].id, dropshaft::GPGSIds::leaderboard_top_score);
  EXPECT_EQ(services.CountOf("Authenticate"), 1u);
  ASSERT_TRUE(RunUntil([&] { return Settings::LoggedIn(); }));
  world.RunFrames(2);
  EXPECT_EQ(services.CountOf("ShowLeaderboard"), 2u) << "asked for at the tap, and again once signed in";

  Tap("AchievementsButton");
  EXPECT_EQ(services.CountOf("ShowAchievements"), 1u);
  EXPECT_EQ(services.CountOf("Authenticate"), 1u);  // already signed in
}

// ---- the look ----

// Renders the menu through the software renderer at a screen size, saves it
// as a PNG for a person to look at (in DROPSHAFT_SCREENSHOT_DIR, else the
// test temp folder) and checks a few pixels of the palette.
class MenuSceneLook : public MenuSceneTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  MenuSceneLook()
      : MenuSceneTest({.screenWidth = GetParam().first, .screenHeight = GetParam().second}),
        canvas(engine::SoftwareCanvas::Create(GetParam().first, GetParam().second)),
        fonts(engine::FontCache::Open()),
        painter(canvas->Renderer(), fonts.get()),
        render(world.Engine(), painter) {
    render.AddScreenLayer(&ui);
  }

  std::string Save(const std::string& what) {
    const char* dir = std::getenv("DROPSHAFT_SCREENSHOT_DIR");
    const std::string path = std::string(dir != nullptr ? dir : ::testing::TempDir()) + "/menu_" + what + "_" +
                             std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second) + ".png";
    EXPECT_EQ(engine::SaveScreenshot(canvas->Renderer(), path), std::nullopt);
    return path;
  }
  engine::Color PixelAtMiddleOf(const std::string& name) {
    const engine::RectF r = Get<engine::RectTransform>(name).ScreenRect();
    return canvas->PixelAt(static_cast<int>(r.x + r.w * 0.5f), static_cast<int>(r.y + r.h * 0.2f));
  }

  std::unique_ptr<engine::SoftwareCanvas> canvas;
  std::unique_ptr<engine::FontCache> fonts;
  engine::SdlPainter painter;
  engine::RenderSystem render;
};

bool Near(engine::Color expected, engine::Color actual, float tolerance = 4.0f / 255.0f) {
  return std::abs(expected.r - actual.r) <= tolerance && std::abs(expected.g - actual.g) <= tolerance &&
         std::abs(expected.b - actual.b) <= tolerance;
}

TEST_P(MenuSceneLook, MenuAndSettingsPanelDrawInThePalette) {
  ASSERT_NE(fonts, nullptr);
  // A desktop: no tilt sensor, so the tilt toggle shows its disabled look;
  // a controller that rumbles, so HAPTICS is offered.
  world.Input().SetGyroscope(false);
  E().App().SetVibrator([](int) {});
  Boot();
  Save("main");
  namespace palette = dropshaft::palette;
  EXPECT_TRUE(Near(palette::kBackground, canvas->PixelAt(2, 2)));
  EXPECT_TRUE(Near(palette::kTeal, PixelAtMiddleOf("PlayButton")));


  OpenSettings();
  Tap("MusicButton");  // music off: its button takes the muted "off" colour
  world.RunFrames(1);
  Save("settings");
  // The close button sits on the card, above the dimmed backdrop.
  EXPECT_TRUE(Near(palette::kCoral, PixelAtMiddleOf("SettingsCloseButton")));
  EXPECT_FALSE(Near(palette::kViolet, PixelAtMiddleOf("MusicButton"), 0.1f));
  EXPECT_FALSE(Near(palette::kBackground, canvas->PixelAt(2, 2), 1.0f / 255.0f));

  // Held down, a button darkens visibly.
  const engine::Color idle = PixelAtMiddleOf("SettingsCloseButton");
  const engine::RectF close = Get<engine::RectTransform>("SettingsCloseButton").ScreenRect();
  world.Input().Touch({close.x + close.w * 0.5f, static_cast<float>(E().ScreenHeight()) - (close.y + close.h * 0.5f)});
  world.RunFrames(2);
  Save("pressed");
  EXPECT_LT(PixelAtMiddleOf("SettingsCloseButton").r, idle.r - 0.15f);
}

// After a daily run on a phone that can share: SHARE on the right of the
// score line, which makes room for it.
TEST_P(MenuSceneLook, TheResultOfARunOffersSharingBesideTheScore) {
  ASSERT_NE(fonts, nullptr);
  E().App().SetSharer([](const std::string&, const std::string&) { return true; });
  Settings::SetIntroduced(true);  // a run follows a visit that showed the introduction
  dropshaft::RunResult::Begin(20, std::string("2026-12-25"));
  dropshaft::RunResult::Stored(125, 31, 6);
  Boot();
  Save("result_share");
  const engine::RectF share = Get<engine::RectTransform>("ShareButton").ScreenRect();
  const engine::RectF score = Get<engine::RectTransform>("LastScoreText").ScreenRect();
  EXPECT_TRUE(Named("ShareButton").ActiveInHierarchy());
  EXPECT_LE(score.x + score.w, share.x) << "the score line leaves the button its room";
  EXPECT_TRUE(Near(dropshaft::palette::kPanelEdge, PixelAtMiddleOf("ShareButton")));
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, MenuSceneLook,
                         ::testing::Values(std::pair{540, 960}, std::pair{1280, 720}),
                         [](const auto& sizes) {
                           return std::to_string(sizes.param.first) + "x" + std::to_string(sizes.param.second);
                         });

// A director that answers as told and remembers what the menu asked for.
class TellingDirector final : public dropshaft::RunDirector {
 public:
  dropshaft::RunKind CurrentRun() const override { return dropshaft::RunKind::Normal; }
  void StoreDailyScore(int) override {}
  std::string DailyDate() const override { return "2026-12-23"; }
  std::optional<int> DailyBest() override { return dailyBest; }
  void PlayDailyNext() override { ++dailyAsked; }
  std::optional<int> BestReplayScore() override { return bestReplay; }
  void WatchBestNext() override { ++watchAsked; }

  std::optional<int> dailyBest;
  std::optional<int> bestReplay;
  int dailyAsked = 0;
  int watchAsked = 0;
};

TEST_F(MenuSceneTest, WithoutADirectorThereIsNoDailyShaftAndNothingToWatch) {
  Boot();
  EXPECT_FALSE(Named("DailyButton").ActiveInHierarchy());
  EXPECT_FALSE(Named("WatchBestButton").ActiveInHierarchy());
  EXPECT_TRUE(Named("PlayButton").ActiveInHierarchy());
}

TEST_F(MenuSceneTest, DailyShowsTheDatesBestAndStartsTheDailyRunAsPlayDoes) {
  TellingDirector director;
  director.dailyBest = 12;
  dropshaft::ScopedRunDirector use(&director);
  Boot();
  EXPECT_EQ(Get<engine::Text>("DailyBestText").text, "BEST 12");
  EXPECT_FALSE(Named("WatchBestButton").ActiveInHierarchy()) << "no best replay to watch";
  Tap("DailyButton");
  Tap("DailyButton");  // a second press during the fade changes nothing
  EXPECT_EQ(director.dailyAsked, 1);
  EXPECT_TRUE(Get<engine::Animator>("Fade").IsInState("FadingOut"));
  ASSERT_TRUE(RunUntil([&] { return E().ActiveSceneIndex() == 1; }));
}

TEST_F(MenuSceneTest, WatchBestIsShownBesideTheBestWhenThereIsAReplayAndPlaysIt) {
  TellingDirector director;
  director.bestReplay = 30;
  dropshaft::ScopedRunDirector use(&director);
  Boot();
  EXPECT_EQ(Get<engine::Text>("DailyBestText").text, "TODAY'S SHAFT");
  ASSERT_TRUE(Named("WatchBestButton").ActiveInHierarchy());
  Tap("WatchBestButton");
  EXPECT_EQ(director.watchAsked, 1);
  EXPECT_EQ(director.dailyAsked, 0);
  ASSERT_TRUE(RunUntil([&] { return E().ActiveSceneIndex() == 1; }));
}

}  // namespace
