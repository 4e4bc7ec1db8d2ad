/*
 * Drives the settings panel of a menu scene through clicks, toggles and the Escape key, and checks
 * what ends up on screen, in the stored preferences, in the engine's quality level and in the
 * input controller. The fixture registers a builder for scene 0, so a visit builds the input
 * controller, panel and menu afresh and replaces the pointers the tests read. A setting a test
 * wants in force at the start is written before Visit(), since the panel takes stored values over
 * then. Panel and menu share the Escape key and the menu's lock, which is why the tests step
 * frames and wait for animator states.
 */
#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "engine/application/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "game/flow/MainMenuUIController.h"
#include "game/flow/SettingsUIController.h"
#include "game/world/InputController.h"

namespace {
using dropshaft::InputMode;
using dropshaft::MainMenuUIController;
using dropshaft::Settings;
using dropshaft::SettingsUIController;
using dropshaft::TiltSensivity;
using flow_test::FlowEnvironment;

const engine::Color kDefaultCaption{1, 1, 1, 1};
const engine::Color kSelectedCaption{1, 0.8f, 0, 1};
// The two image colours differ from each other, so a controller that restored the wrong button's
// colour would not pass.
const engine::Color kMusicColor{0.2f, 0.6f, 1, 1};
const engine::Color kSoundColor{0.9f, 0.3f, 0.3f, 1};

// Both clips are short, 0.1 s to show and 0.2 s to hide, yet long enough for a test to catch the
// panel in the middle of a transition.
std::shared_ptr<const engine::AnimatorController> PanelController() {
  engine::AnimatorController c;
  c.AddState("Hidden")
      .AddState("Showing", engine::AnimationClip{.duration = 0.1f})
      .AddState("Visible")
      .AddState("Hiding", engine::AnimationClip{.duration = 0.2f});
  // Hide is accepted from Showing as well as from Visible, so a close requested while the panel
  // still opens is carried out. Hidden and Hiding have no Hide transition.
  c.OnTrigger("Hidden", "Show", "Showing")
      .OnEnd("Showing", "Visible")
      .OnTrigger("Showing", "Hide", "Hiding")
      .OnTrigger("Visible", "Hide", "Hiding")
      .OnEnd("Hiding", "Hidden");
  return flow_test::Share(std::move(c));
}

// The menu scene with its settings panel. The panel is made before the menu,
// so its per-frame work runs first.
class SettingsUITest : public ::testing::Test {
 protected:
  // The gyroscope is on by default here, so the tilt toggle can be used; a test that needs it
  // absent turns it off before Visit(). The builder captures this fixture and runs when scene 0 is
  // booted or loaded.
  SettingsUITest() {
    env.world.Input().SetGyroscope(true);
    env.Engine().RegisterScene(0, [this](engine::Engine& e) { Build(e); });
    env.Engine().RegisterScene(1, [](engine::Engine&) {});
  }

  // Runs once per visit and overwrites input, settings and menu, so a pointer taken from an
  // earlier visit must not be used afterwards. Fields are filled in after AddComponent, so the
  // wiring has to be complete before the visit's first frame.
  void Build(engine::Engine& e) {
    input = &e.CreateEntity("Input").AddComponent<dropshaft::InputController>();

    engine::Entity& panel = e.CreateEntity("SettingsPanel");
    settings = &panel.AddComponent<SettingsUIController>();
    settings->settingsPanelAnimator = &flow_test::AddAnimator(panel, PanelController());
    settings->musicButton = &flow_test::MakeButton(e, "Music");
    settings->musicButton->TargetImage();
    settings->soundButton = &flow_test::MakeButton(e, "Sound");
    settings->closeButton = &flow_test::MakeButton(e, "Close");
    // These are the colours expected back when a setting is turned on. They are set during the
    // build, before a stored "off" can paint the disabled colour over them.
    settings->musicButton->GetEntity().GetComponent<engine::UiImage>()->color = kMusicColor;
    settings->soundButton->GetEntity().GetComponent<engine::UiImage>()->color = kSoundColor;

    // Sharing one group is what makes the two mode toggles exclusive: turning one on turns the
    // other off.
    auto& group = e.CreateEntity("Modes").AddComponent<engine::ToggleGroup>();
    auto makeToggle = [&](const char* name) {
      auto& t = e.CreateEntity(name).AddComponent<engine::Toggle>();
      t.group = &group;
      return &t;
    };
    settings->tiltModeToggle = makeToggle("Tilt");
    settings->tapnholdModeToggle = makeToggle("TapNHold");

    settings->defaultTiltSensitivityTextColor = kDefaultCaption;
    settings->selectedTiltSensitivityTextColor = kSelectedCaption;
    settings->lowTiltSensivityButton = &flow_test::MakeButton(e, "TiltLow", "Low");
    settings->mediumTiltSensivityButton = &flow_test::MakeButton(e, "TiltMedium", "Medium");
    settings->highTiltSensivityButton = &flow_test::MakeButton(e, "TiltHigh", "High");
    settings->defaultQualityTextColor = kDefaultCaption;
    settings->selectedQualityTextColor = kSelectedCaption;
    settings->lowQualityButton = &flow_test::MakeButton(e, "QualityLow", "Low");
    settings->mediumQualityButton = &flow_test::MakeButton(e, "QualityMedium", "Medium");
    settings->highQualityButton = &flow_test::MakeButton(e, "QualityHigh", "High");
    settings->bloomButton = &flow_test::MakeButton(e, "Bloom", "On");

    engine::Entity& root = e.CreateEntity("MainMenu");
    menu = &root.AddComponent<MainMenuUIController>();
    menu->mainMenuCanvasGroup = &root.AddComponent<engine::CanvasGroup>();
    menu->googlePlayGamesButton = &flow_test::MakeButton(e, "GooglePlayGames");
    menu->playButton = &flow_test::MakeButton(e, "Play");
    menu->fadeAnimator = &flow_test::MakeAnimator(e, "Fade", flow_test::FadeController());
    menu->topScoreText = &flow_test::MakeText(e, "TopScore", "{0}");
    menu->introductionTextScore = &flow_test::MakeText(e, "Introduction", "Hello");
    // The link is made here because the panel is created before the menu it refers to.
    settings->mainMenuUI = menu;
    settings->settingsButton = &flow_test::MakeButton(e, "Settings");
  }

  // Boots scene 0 the first time and loads it again later, so one test can make several visits.
  // Two frames run before it returns, so tests look at a scene that has already started.
  void Visit() {
    if (env.Engine().ActiveSceneIndex() < 0)
      env.Engine().BootScene(0);
    else
      env.Engine().LoadScene(0);
    env.Frame(2);
  }
  // Reads the text beneath the button, where the selected choice is shown, not the button's own
  // image. The button must have a Text below it.
  static engine::Color Caption(const engine::Ref<engine::Button>& b) {
    return b->GetEntity().GetComponentInChildren<engine::Text>()->color;
  }
  // Reads the image on the button's own entity, where the music and sound buttons show on or off.
  static engine::Color Image(const engine::Ref<engine::Button>& b) {
    return b->GetEntity().GetComponent<engine::UiImage>()->color;
  }
  bool PanelIn(const char* state) const { return settings->settingsPanelAnimator->IsInState(state); }
  // A failed ASSERT in a helper returns from the helper only, so the calling test would still go
  // on to its next line.
  void OpenAndWait() {
    settings->settingsButton->OnPointerClick();
    ASSERT_TRUE(env.world.RunUntil([&] { return PanelIn("Visible"); }, 60));
  }

  FlowEnvironment env;
  // Set by Build and owned by the scene: null before the first visit, replaced at the next.
  dropshaft::InputController* input = nullptr;
  SettingsUIController* settings = nullptr;
  MainMenuUIController* menu = nullptr;
};

TEST_F(SettingsUITest, OpeningLocksTheMenuAndEscapeClosesThePanelThenQuits) {
  Visit();
  settings->settingsButton->OnPointerClick();
  EXPECT_FALSE(menu->InteractableMainMenu());
  EXPECT_FALSE(menu->InteractableGooglePlayGamesButton());
  EXPECT_TRUE(menu->SettingsPanelVisible());
  ASSERT_TRUE(env.world.RunUntil([&] { return PanelIn("Visible"); }, 60));

  // The panel works before the menu in this frame, so the visible flag is already cleared when the
  // menu's turn comes. The menu must still leave this press alone.
  env.world.Input().PressKey(engine::Key::Escape);
  env.Frame();
  EXPECT_TRUE(settings->Closing());
  EXPECT_FALSE(menu->SettingsPanelVisible()) << "cleared as soon as the close starts";
  EXPECT_FALSE(menu->Exiting()) << "the press that closes the panel is not the menu's";
  EXPECT_FALSE(menu->InteractableMainMenu()) << "locked until the panel is hidden";

  // A second Escape during the closing animation is the menu's: the quit fade.
  env.world.Input().PressKey(engine::Key::Escape);
  env.Frame();
  EXPECT_TRUE(menu->Exiting());
  ASSERT_TRUE(env.world.RunUntil([&] { return PanelIn("Hidden"); }, 60));
  // Releasing the lock is per-frame work of the panel, so it gets one more frame after the
  // animator reaches Hidden.
  env.Frame();
  EXPECT_TRUE(menu->InteractableMainMenu());
  EXPECT_TRUE(menu->InteractableGooglePlayGamesButton());
  EXPECT_FALSE(settings->Closing());
  // Unlocking the menu does not cancel the quit: the fade begun by the second Escape still ends in
  // a quit request.
  ASSERT_TRUE(env.world.RunUntil([&] { return env.Engine().App().QuitRequested(); }, 60));
}

TEST_F(SettingsUITest, TheCloseButtonClosesOnceAndReleasesTheMenuWhenHidden) {
  Visit();
  OpenAndWait();
  settings->closeButton->OnPointerClick();
  EXPECT_TRUE(settings->settingsPanelAnimator->IsTriggerSet("Hide"));
  // Clearing the trigger by hand makes a second request visible: if the next click set it again,
  // the check below would see it. No frame runs in between, so the animator cannot have used it
  // up.
  settings->settingsPanelAnimator->ResetTrigger("Hide");
  settings->closeButton->OnPointerClick();
  EXPECT_FALSE(settings->settingsPanelAnimator->IsTriggerSet("Hide")) << "a close under way is not repeated";
  // Puts back the request cleared above; without it the panel would stay Visible and the menu
  // would never be released.
  settings->settingsPanelAnimator->SetTrigger("Hide");
  ASSERT_TRUE(env.world.RunUntil([&] { return menu->InteractableMainMenu(); }, 60));
  EXPECT_TRUE(PanelIn("Hidden"));
  EXPECT_FALSE(menu->Exiting());
}

TEST_F(SettingsUITest, AStoredQualityIsAppliedAndHighlightedAtEveryVisit) {
  struct Case {
    int stored;
    int engineLevel;
    int highlighted;  // -1: none
  };
  // The last case stores 7, which no button stands for: the engine gets its level 2, no caption is
  // highlighted and the stored 7 is left as it is.
  for (const Case c : {Case{1, 1, 1}, Case{0, 0, 0}, Case{2, 2, 2}, Case{7, 2, -1}}) {
    SCOPED_TRACE(c.stored);
    env.prefs.SetInt("quality", c.stored);
    // The preference is written behind the back of Settings, so a value remembered from the
    // previous round has to be dropped.
    Settings::Forget();
    // Starts from a level other than the expected one, so the check passes only if the visit
    // applied the setting: 2 when 0 is expected, otherwise 0 when 1 or 2 is.
    env.Engine().App().SetQualityLevel(c.stored == 0 ? 2 : 0);
    Visit();
    EXPECT_EQ(env.Engine().App().QualityLevel(), c.engineLevel);
    EXPECT_EQ(Settings::Quality(), c.stored) << "the index is stored as it is";
    // The position in this array is the quality index. With -1 no position matches, so three plain
    // captions are expected.
    const engine::Ref<engine::Button>* buttons[] = {&settings->lowQualityButton, &settings->mediumQualityButton,
                                                    &settings->highQualityButton};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Caption(*buttons[i]), i == c.highlighted ? kSelectedCaption : kDefaultCaption) << i;
  }
}

TEST_F(SettingsUITest, QualityButtonsApplyAndStoreAtOnce) {
  Visit();
  // No frame runs between a click and its checks, so the click itself has to apply, store and
  // recolour.
  settings->lowQualityButton->OnPointerClick();
  EXPECT_EQ(env.Engine().App().QualityLevel(), 0);
  EXPECT_EQ(env.prefs.GetInt("quality"), 0);
  EXPECT_EQ(Caption(settings->lowQualityButton), kSelectedCaption);
  EXPECT_EQ(Caption(settings->highQualityButton), kDefaultCaption);
  settings->highQualityButton->OnPointerClick();
  EXPECT_EQ(env.Engine().App().QualityLevel(), 2);
  EXPECT_EQ(env.prefs.GetInt("quality"), 2);
  EXPECT_EQ(Caption(settings->lowQualityButton), kDefaultCaption);
}

TEST_F(SettingsUITest, MusicAndSoundButtonsToggleAndShowTheirState) {
  Settings::SetMusic(false);
  Visit();
  // Off is painted with the button's own disabled colour, though the button stays clickable so the
  // setting can be turned on again.
  EXPECT_EQ(Image(settings->musicButton), settings->musicButton->colors.disabledColor);
  EXPECT_EQ(Image(settings->soundButton), kSoundColor);
  EXPECT_TRUE(settings->musicButton->IsInteractable()) << "off is a look, not a lock";

  settings->musicButton->OnPointerClick();
  EXPECT_TRUE(Settings::Music());
  EXPECT_EQ(env.prefs.GetInt("music"), 1);
  EXPECT_EQ(Image(settings->musicButton), kMusicColor) << "the music button's colour is restored";

  settings->soundButton->OnPointerClick();
  EXPECT_FALSE(Settings::Sound());
  EXPECT_EQ(env.prefs.GetInt("sound"), 0);
  EXPECT_EQ(Image(settings->soundButton), settings->soundButton->colors.disabledColor);
}

TEST_F(SettingsUITest, TheModeTogglesShowTheStoredModeAndOnlyTurningOnChangesIt) {
  Settings::SetInputMode(InputMode::TAP_N_HOLD);
  Visit();
  EXPECT_TRUE(settings->tapnholdModeToggle->IsOn());
  EXPECT_FALSE(settings->tiltModeToggle->IsOn());
  EXPECT_TRUE(settings->tiltModeToggle->interactable);

  settings->tiltModeToggle->OnPointerClick();
  EXPECT_TRUE(settings->tiltModeToggle->IsOn());
  EXPECT_FALSE(settings->tapnholdModeToggle->IsOn()) << "the scene's group keeps them exclusive";
  // The mode must reach two places, the running input controller and the stored setting. The other
  // toggle going off at the same click must not undo it.
  EXPECT_EQ(input->GetInputMode(), InputMode::TILT);
  EXPECT_EQ(Settings::GetInputMode(), InputMode::TILT);

  // Turned off on its own (a group that allows it): the mode stays.
  settings->tiltModeToggle->group->allowSwitchOff = true;
  settings->tiltModeToggle->SetIsOn(false);
  EXPECT_EQ(input->GetInputMode(), InputMode::TILT);
  EXPECT_EQ(Settings::GetInputMode(), InputMode::TILT);
}

TEST_F(SettingsUITest, WithoutTiltTheTiltToggleTakesNoInput) {
  env.world.Input().SetGyroscope(false);
  Visit();
  EXPECT_FALSE(settings->tiltModeToggle->interactable);
}

TEST_F(SettingsUITest, SensitivityButtonsStoreHighlightAndReachTheInputController) {
  Settings::SetTiltSensivity(TiltSensivity::HIGH);
  Visit();
  EXPECT_EQ(Caption(settings->highTiltSensivityButton), kSelectedCaption);
  EXPECT_EQ(Caption(settings->mediumTiltSensivityButton), kDefaultCaption);
  // Compared with the component's own field, so the test holds whatever sensitivity values are
  // tuned there.
  EXPECT_FLOAT_EQ(input->TiltSensitivity(), input->highTiltSensitivity) << "applied at the visit";

  settings->lowTiltSensivityButton->OnPointerClick();
  EXPECT_EQ(Settings::GetTiltSensivity(), TiltSensivity::LOW);
  EXPECT_EQ(env.prefs.GetInt("tiltSensivity"), 0);
  EXPECT_EQ(Caption(settings->lowTiltSensivityButton), kSelectedCaption);
  EXPECT_EQ(Caption(settings->highTiltSensivityButton), kDefaultCaption);
  EXPECT_FLOAT_EQ(input->TiltSensitivity(), input->lowTiltSensitivity);
}

TEST_F(SettingsUITest, AnOutOfRangeSensitivityHighlightsNone) {
  env.prefs.SetInt("tiltSensivity", 9);
  Visit();
  for (auto* b : {&settings->lowTiltSensivityButton, &settings->mediumTiltSensivityButton,
                  &settings->highTiltSensivityButton})
    EXPECT_EQ(Caption(*b), kDefaultCaption);
  // Steering falls back to medium for the unknown 9, while the captions above do not present
  // medium as the player's choice.
  EXPECT_FLOAT_EQ(input->TiltSensitivity(), input->mediumTiltSensitivity);
}

TEST_F(SettingsUITest, TheBloomCaptionFlipsAndIsNotStored) {
  Visit();
  engine::Text* caption = settings->bloomButton->GetEntity().GetComponentInChildren<engine::Text>();
  settings->bloomButton->OnPointerClick();
  EXPECT_EQ(caption->text, "Off");
  settings->bloomButton->OnPointerClick();
  EXPECT_EQ(caption->text, "On");
  // An unknown text shows that the next caption is worked out from the current one, not from a
  // separate flag.
  caption->text = "Bloom?";
  settings->bloomButton->OnPointerClick();
  EXPECT_EQ(caption->text, "On") << "anything but On becomes On";
}

}  // namespace
