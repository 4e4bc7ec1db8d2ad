/*
 * Runs the main menu's settings panel: it shows the stored choices when the menu starts, then
 * applies clicks as they come. Start fetches the input controller, remembers the buttons' normal
 * colours and wires the handlers. Opening locks the menu, and closing is split in two: Close
 * triggers the animation and clears the visible flag, then a routine waits for the animator before
 * unlocking the menu. The closing flag spans both halves, so one close runs at a time.
 */
#include "game/flow/SettingsUIController.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/profile/Settings.h"
#include "game/world/InputController.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {
// Prefers the image the button itself targets and falls back to one on the button's own entity;
// null when there is neither, which callers must check.
engine::UiImage* ImageOf(engine::Button* button) {
  if (button == nullptr) return nullptr;
  if (engine::UiImage* image = button->TargetImage()) return image;
  return button->GetEntity().GetComponent<engine::UiImage>();
}

// A button's caption: the text among its children.
engine::Text* CaptionOf(const engine::Ref<engine::Button>& button) {
  engine::Button* b = button.Get();
  return b == nullptr ? nullptr : b->GetEntity().GetComponentInChildren<engine::Text>();
}

void Colour(const engine::Ref<engine::Button>& button, engine::Color color) {
  if (engine::Text* caption = CaptionOf(button)) caption->color = color;
}

template <typename F>
void OnClick(const engine::Ref<engine::Button>& button, F&& handler) {
  if (engine::Button* b = button.Get()) b->onClick.AddListener(std::forward<F>(handler));
}
}  // namespace

InputController* SettingsUIController::Input() const { return input.Get(); }

void SettingsUIController::Start() {
  // Fetched first, because InitControls below reads it through Input() to find out whether tilt is
  // supported.
  input = Velmora::Singletons::Get<InputController>();
  // The normal colours must be read before UpdateButtons runs. With music stored as off, that call
  // paints the disabled colour over the image, and reading afterwards would make it the colour for
  // on as well.
  if (engine::UiImage* image = ImageOf(musicButton.Get())) defaultMusicColor = image->color;
  if (engine::UiImage* image = ImageOf(soundButton.Get())) defaultSoundColor = image->color;
  UpdateButtons();

  OnClick(musicButton, [this] {
    Settings::SetMusic(!Settings::Music());
    UpdateButtons();
  });
  OnClick(soundButton, [this] {
    Settings::SetSound(!Settings::Sound());
    UpdateButtons();
  });
  OnClick(settingsButton, [this] { OpenPanel(); });
  OnClick(closeButton, [this] { Close(); });

  InitControls();
  InitGraphics();
}

void SettingsUIController::UpdateButtons() {
  // Off shows the button's own disabled colour, while it stays clickable.
  if (engine::Button* b = musicButton.Get())
    if (engine::UiImage* image = ImageOf(b)) image->color = Settings::Music() ? defaultMusicColor : b->colors.disabledColor;
  if (engine::Button* b = soundButton.Get())
    if (engine::UiImage* image = ImageOf(b)) image->color = Settings::Sound() ? defaultSoundColor : b->colors.disabledColor;
}

// Locks the menu before the panel starts to show. The visible flag set here is what lets Update
// react to Escape.
void SettingsUIController::OpenPanel() {
  if (MainMenuUIController* menu = mainMenuUI.Get()) {
    menu->SetInteractableMainMenu(false);
    menu->SetInteractableGooglePlayGamesButton(false);
    menu->SetSettingsPanelVisible(true);
  }
  if (engine::Animator* panel = settingsPanelAnimator.Get()) panel->SetTrigger("Show");
}

void SettingsUIController::InitControls() {
  InputController* in = Input();
  // Without tilt support the toggle takes no press, yet the switch below still ticks the stored
  // mode.
  if (in != nullptr && !in->IsTiltModeSupported())
    if (engine::Toggle* t = tiltModeToggle.Get()) t->interactable = false;

  // Before the handlers are added, so showing the stored mode changes nothing.
  switch (Settings::GetInputMode()) {
    case InputMode::TAP_N_HOLD:
      if (engine::Toggle* t = tapnholdModeToggle.Get()) t->SetIsOnWithoutNotify(true);
      break;
    case InputMode::TILT:
      if (engine::Toggle* t = tiltModeToggle.Get()) t->SetIsOnWithoutNotify(true);
      break;
  }

  if (engine::Toggle* t = tiltModeToggle.Get())
    t->onValueChanged.AddListener([this](bool on) {
      // Switching modes also reports the toggle that turns off; testing `on` keeps that report
      // from setting a mode.
      if (InputController* c = Input(); on && c != nullptr) c->SetInputMode(InputMode::TILT);
    });
  if (engine::Toggle* t = tapnholdModeToggle.Get())
    t->onValueChanged.AddListener([this](bool on) {
      if (InputController* c = Input(); on && c != nullptr) c->SetInputMode(InputMode::TAP_N_HOLD);
    });

  // Builds one click handler per sensitivity. The value is captured by copy because the handlers
  // run long after this function has returned.
  auto choose = [this](TiltSensivity value) {
    return [this, value] {
      Settings::SetTiltSensivity(value);
      SelectTiltSensitivity();
    };
  };
  OnClick(lowTiltSensivityButton, choose(TiltSensivity::LOW));
  OnClick(mediumTiltSensivityButton, choose(TiltSensivity::MEDIUM));
  OnClick(highTiltSensivityButton, choose(TiltSensivity::HIGH));
  SelectTiltSensitivity();
}

// Works from the stored value, not from an argument, so the same call serves both the first
// display and the click handlers. A handler must therefore store its choice before calling it.
void SettingsUIController::SelectTiltSensitivity() {
  // All three captions go back to the default colour first, so the previous choice does not stay
  // highlighted.
  Colour(lowTiltSensivityButton, defaultTiltSensitivityTextColor);
  Colour(mediumTiltSensivityButton, defaultTiltSensitivityTextColor);
  Colour(highTiltSensivityButton, defaultTiltSensitivityTextColor);
  const TiltSensivity stored = Settings::GetTiltSensivity();
  switch (stored) {
    case TiltSensivity::LOW: Colour(lowTiltSensivityButton, selectedTiltSensitivityTextColor); break;
    case TiltSensivity::MEDIUM: Colour(mediumTiltSensivityButton, selectedTiltSensitivityTextColor); break;
    case TiltSensivity::HIGH: Colour(highTiltSensivityButton, selectedTiltSensitivityTextColor); break;
  }
  // Fetched again: this is how the stored sensitivity reaches the input
  // controller at every menu visit.
  if (Velmora::Singletons::Has<InputController>())
    if (InputController* c = Velmora::Singletons::Get<InputController>()) c->SetTiltSensitivity(stored);
}

void SettingsUIController::InitGraphics() {
  OnClick(lowQualityButton, [this] { SelectQuality(0); });
  OnClick(mediumQualityButton, [this] { SelectQuality(1); });
  OnClick(highQualityButton, [this] { SelectQuality(2); });
  // Applies the stored level to the engine at start, besides highlighting its caption.
  SelectQuality(Settings::Quality());
  OnClick(bloomButton, [this] {
    if (engine::Text* caption = CaptionOf(bloomButton)) caption->text = caption->text == "On" ? "Off" : "On";
  });
}

// The index is passed to the engine and stored without a range check here. An index of 3 would
// still be applied and stored, but would leave all three captions in the default colour.
void SettingsUIController::SelectQuality(int index) {
  GetEngine().App().SetQualityLevel(index, true);
  Settings::SetQuality(index);
  Colour(lowQualityButton, defaultQualityTextColor);
  Colour(mediumQualityButton, defaultQualityTextColor);
  Colour(highQualityButton, defaultQualityTextColor);
  if (index == 0) Colour(lowQualityButton, selectedQualityTextColor);
  if (index == 1) Colour(mediumQualityButton, selectedQualityTextColor);
  if (index == 2) Colour(highQualityButton, selectedQualityTextColor);
}

void SettingsUIController::Update() {
  const MainMenuUIController* menu = mainMenuUI.Get();
  // The visible flag drops as soon as Close runs, so a further Escape during the animation does
  // not reach Close from here.
  if (menu != nullptr && menu->SettingsPanelVisible() && GetEngine().Input().GetKeyDown(engine::Key::Escape)) Close();
}

void SettingsUIController::Close() {
  if (closing) return;
  // Blocks a second close until the routine ends; otherwise a double click on the close button
  // would trigger "Hide" again and start another routine.
  closing = true;
  if (engine::Animator* panel = settingsPanelAnimator.Get()) panel->SetTrigger("Hide");
  // Cleared at once, so an Escape during the closing animation is the menu's.
  if (MainMenuUIController* menu = mainMenuUI.Get()) menu->SetSettingsPanelVisible(false);
  StartRoutine(ActiveMenuOnHide());
}

// The second half of Close. It is resumed by the engine once the animator reports "Hidden", so the
// menu buttons stay locked while the panel is still on screen.
engine::Routine SettingsUIController::ActiveMenuOnHide() {
  co_await engine::WaitUntil{[this] {
    const engine::Animator* panel = settingsPanelAnimator.Get();
    return panel != nullptr && panel->IsInState("Hidden");
  }};
  if (MainMenuUIController* menu = mainMenuUI.Get()) {
    menu->SetInteractableMainMenu(true);
    menu->SetInteractableGooglePlayGamesButton(true);
    menu->SetSettingsPanelVisible(false);
  }
  // Released last, after the menu is unlocked, so that the panel can be closed again the next time
  // it opens.
  closing = false;
}

}  // namespace dropshaft
