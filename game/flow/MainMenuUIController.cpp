/*
 * Runs the menu from its first frame to the scene change or the quit. Start fills the texts and
 * binds the buttons, and Update turns Escape into a quit or a question. Play and quit share one
 * ending: each triggers the fade and starts the same routine, whose mode picks what follows. Once
 * `exiting` is set, Escape and the quit button do nothing more.
 */
#include "game/flow/MainMenuUIController.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "engine/ui/UiImage.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"

namespace dropshaft {

bool MainMenuUIController::InteractableMainMenu() const {
  const engine::CanvasGroup* group = mainMenuCanvasGroup.Get();
  return group != nullptr && group->interactable;
}

void MainMenuUIController::SetInteractableMainMenu(bool interactable) {
  if (engine::CanvasGroup* group = mainMenuCanvasGroup.Get()) group->interactable = interactable;
}

bool MainMenuUIController::InteractableGooglePlayGamesButton() const {
  const engine::Button* button = googlePlayGamesButton.Get();
  return button != nullptr && button->interactable;
}

void MainMenuUIController::SetInteractableGooglePlayGamesButton(bool interactable) {
  if (engine::Button* button = googlePlayGamesButton.Get()) button->interactable = interactable;
}

void MainMenuUIController::SetSettingsPanelVisible(bool visible) {
  // Only a change from visible to hidden stamps the frame, so hiding a panel that is already
  // hidden does not take Escape away from the menu.
  if (settingsPanelVisible_ && !visible) panelClosedFrame_ = GetEngine().Clock().frameCount;
  settingsPanelVisible_ = visible;
}

void MainMenuUIController::Start() {
  if (engine::Text* text = topScoreText.Get()) {
    // The scene text has to be kept before the score overwrites it: "BEST {0}" with a score of 120
    // is shown as "BEST 120".
    topScoreTextTemplate = NumberTemplate(text->text);
    text->text = topScoreTextTemplate.Apply(ScoreController::Score());
  }
  if (engine::Text* intro = introductionTextScore.Get()) {
    if (Settings::Introduced()) {
      intro->GetEntity().SetActive(false);
    } else {
      intro->GetEntity().SetActive(true);
      Settings::SetIntroduced(true);
    }
  }
  if (engine::Button* button = playButton.Get()) button->onClick.AddListener([this] { OnPlay(); });
  if (engine::Button* button = quitButton.Get()) button->onClick.AddListener([this] {
      // A click counts only while the question is up, and a second click finds `exiting` set, so
      // one fade routine is started.
      if (askingToQuit_ && !exiting) Quit();
    });
  if (engine::Button* button = stayButton.Get()) button->onClick.AddListener([this] { AskToQuit(false); });
}

void MainMenuUIController::OnPlay() {
  if (engine::Button* button = playButton.Get()) {
    engine::UiImage* image = button->TargetImage();
    if (image == nullptr) image = button->GetEntity().GetComponent<engine::UiImage>();
    // With its image out of raycasts the button takes no second click, which would start another
    // routine.
    if (image != nullptr) image->raycastTarget = false;
  }
  if (engine::Animator* fade = fadeAnimator.Get()) fade->SetTrigger("FadeOut");
  StartRoutine(WaitForFadeOutCompleted(0));
}

void MainMenuUIController::Update() {
  // The frame comparison covers a panel that closed earlier in this same frame, when the flag is
  // already false.
  const bool panelHasIt = settingsPanelVisible_ || panelClosedFrame_ == GetEngine().Clock().frameCount;
  if (!GetEngine().Input().GetKeyDown(engine::Key::Escape) || exiting || panelHasIt) return;
  if (quitPanelAnimator.Get() == nullptr)
    Quit();
  else
    AskToQuit(!askingToQuit_);
}

void MainMenuUIController::Quit() {
  exiting = true;
  if (engine::Animator* fade = fadeAnimator.Get()) fade->SetTrigger("FadeOut");
  StartRoutine(WaitForFadeOutCompleted(1));
}

void MainMenuUIController::AskToQuit(bool ask) {
  // Asking for the state already held fires no trigger.
  if (ask == askingToQuit_) return;
  askingToQuit_ = ask;
  if (engine::Animator* panel = quitPanelAnimator.Get()) panel->SetTrigger(ask ? "Show" : "Hide");
}

engine::Routine MainMenuUIController::WaitForFadeOutCompleted(int mode) {
  co_await engine::WaitUntil{[this] {
    const engine::Animator* fade = fadeAnimator.Get();
    return fade != nullptr && fade->IsInState("FadeOutCompleted");
  }};
  if (mode == 0)
    GetEngine().LoadScene(gameSceneIndex);
  else
    GetEngine().App().Quit();
}

}  // namespace dropshaft
