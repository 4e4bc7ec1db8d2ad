#pragma once

#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/flow/NumberTemplate.h"
#include "game/identity/SceneIndex.h"

namespace dropshaft {

// The main menu (scene 0): shows the best score and the one-time
// introduction text; play fades out and loads the game scene, the back key
// (Escape) fades out and quits, unless the settings panel has it. With a
// quit panel in the scene the back key asks first: it brings the panel in,
// QUIT fades out and quits, STAY or the back key again takes it away.
class MainMenuUIController : public engine::Component {
 public:
  static constexpr int gameSceneIndex = SceneIndex::Game;

  // Scene fields.
  engine::Ref<engine::CanvasGroup> mainMenuCanvasGroup;
  engine::Ref<engine::Button> googlePlayGamesButton;
  engine::Ref<engine::Animator> fadeAnimator;  // trigger "FadeOut", state "FadeOutCompleted"
  engine::Ref<engine::Button> playButton;
  engine::Ref<engine::Text> topScoreText;      // its scene text is the template, "{0}" the score
  engine::Ref<engine::Text> introductionTextScore;
  // The question before quitting (optional): triggers "Show" and "Hide".
  engine::Ref<engine::Animator> quitPanelAnimator;
  engine::Ref<engine::Button> quitButton;
  engine::Ref<engine::Button> stayButton;

  // Whether the menu's controls take input (the canvas group's flag).
  bool InteractableMainMenu() const;
  void SetInteractableMainMenu(bool interactable);
  // Whether the sign-in button takes input.
  bool InteractableGooglePlayGamesButton() const;
  void SetInteractableGooglePlayGamesButton(bool interactable);
  // The settings panel is open or opening; the panel writes it, and while it
  // is set Escape belongs to the panel. The Escape press that closes the
  // panel stays the panel's whichever component looks at it first, so one
  // press never both closes the panel and starts the quit.
  bool SettingsPanelVisible() const { return settingsPanelVisible_; }
  void SetSettingsPanelVisible(bool visible);

  bool Exiting() const { return exiting; }
  // The quit panel is up, asking.
  bool AskingToQuit() const { return askingToQuit_; }
  const std::string& TopScoreTextTemplate() const { return topScoreTextTemplate.Format(); }

  void Start() override;
  void Update() override;

  // What the play button does (the other ways into a run use it too): the
  // play button takes no further clicks, the screen fades out and the game
  // scene loads.
  void OnPlay();

 private:
  // Polls the fade at once and then once per frame; when it reports
  // "FadeOutCompleted", mode 0 loads the game scene and any other mode quits.
  engine::Routine WaitForFadeOutCompleted(int mode);
  // The back key's quit: the fade, then the application quits.
  void Quit();
  void AskToQuit(bool ask);

  NumberTemplate topScoreTextTemplate;
  bool exiting = false;
  bool askingToQuit_ = false;
  bool settingsPanelVisible_ = false;
  std::int64_t panelClosedFrame_ = -1;  // the frame in which the panel last stopped being visible
};

}  // namespace dropshaft
