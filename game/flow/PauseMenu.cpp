/*
 * Binds the pause panel's buttons, keeps its two switches in step with the stored settings, and
 * turns Escape into pause or resume. A switch press only writes the setting; the listeners on the
 * change events repaint both switches. The pause state itself stays with PauseController, which is
 * looked up on each Escape press.
 */
#include "game/flow/PauseMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/input/InputState.h"
#include "engine/ui/UiImage.h"
#include "game/flow/InGameUIController.h"
#include "game/flow/PauseController.h"
#include "game/profile/Settings.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {
void OnClick(engine::Ref<engine::Button>& button, std::function<void()> action) {
  if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(action));
}
void Leave(int sceneIndex) {
  // Without a registered flow controller the press does nothing.
  if (InGameUIController* flow = Velmora::Singletons::Get<InGameUIController>()) flow->LeaveRun(sceneIndex);
}
}  // namespace

void PauseMenu::Start() {
  OnClick(restartButton, [] { Leave(InGameUIController::gameSceneIndex); });
  OnClick(menuButton, [] { Leave(InGameUIController::menuSceneIndex); });
  OnClick(musicButton, [] { Settings::SetMusic(!Settings::Music()); });
  OnClick(soundButton, [] { Settings::SetSound(!Settings::Sound()); });
  // The settings may change elsewhere too; the words follow them.
  musicListener_ = Settings::musicChanged.AddListener([this] { ShowSwitches(); });
  soundListener_ = Settings::soundChanged.AddListener([this] { ShowSwitches(); });
  // The listeners hear only later changes, so the first words and colours are set here.
  ShowSwitches();
}

void PauseMenu::OnDestroy() {
  // The listeners hold `this` while the events belong to Settings, so one left behind would call a
  // destroyed component. An id of -1 means Start never registered it.
  if (musicListener_ >= 0) Settings::musicChanged.RemoveListener(musicListener_);
  if (soundListener_ >= 0) Settings::soundChanged.RemoveListener(soundListener_);
}

void PauseMenu::Update() {
  if (!GetEngine().Input().GetKeyDown(engine::Key::Escape)) return;
  PauseController* pause = Velmora::Singletons::Get<PauseController>();
  if (pause == nullptr) return;
  if (!pause->IsPaused()) {
    // Only while the pause button itself would take the press: not during
    // the continue offer, a video or a fade.
    const engine::Button* button = pause->pauseButton.Get();
    if (button != nullptr && button->Enabled() && button->GetEntity().ActiveInHierarchy()) pause->Pause();
  } else if (!pause->Pausing() && !pause->UnPausing()) {
    // IsPaused is also true while the panel comes in or goes away, so only the fully shown panel
    // gets here and Escape during either animation is ignored.
    pause->UnPause();
  }
}

void PauseMenu::ShowSwitches() {
  auto show = [this](engine::Ref<engine::Button>& button, const std::string& name, engine::Color onColor, bool on) {
    engine::Button* b = button.Get();
    if (b == nullptr) return;
    if (auto* image = b->GetEntity().GetComponent<engine::UiImage>()) image->color = on ? onColor : offColor;
    // With the default caption and the music off this reads "MUSIC OFF".
    if (auto* caption = b->GetEntity().GetComponentInChildren<engine::Text>()) caption->text = name + (on ? " ON" : " OFF");
  };
  show(musicButton, musicCaption, musicOnColor, Settings::Music());
  show(soundButton, soundCaption, soundOnColor, Settings::Sound());
}

}  // namespace dropshaft
