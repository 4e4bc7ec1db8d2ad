#include "game/flow/PauseController.h"

#include <string_view>

#include "engine/core/Entity.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

bool PauseController::InState(const char* name) const {
  const engine::Animator* animator = pauseAnimator.Get();
  return animator != nullptr && animator->IsInState(name);
}

bool PauseController::IsPaused() const {
  // Asked every frame: the state's name is read once, and compared with
  // names whose lengths are known.
  const engine::Animator* animator = pauseAnimator.Get();
  if (animator == nullptr) return false;
  const std::string_view state = animator->CurrentStateName();
  return state == std::string_view("PauseVisible") || state == std::string_view("PauseShow") ||
         state == std::string_view("PauseHide");
}
bool PauseController::Pausing() const { return InState("PauseShow"); }
bool PauseController::UnPausing() const { return InState("PauseHide"); }

void PauseController::SetPauseButtonActive(bool active) {
  if (engine::Button* button = pauseButton.Get()) button->GetEntity().SetActive(active);
}

void PauseController::Start() {
  Velmora::Singletons::Set(this);
  registered_ = true;
  if (engine::Button* button = pauseButton.Get()) button->onClick.AddListener([this] { Pause(); });
  if (engine::Button* button = unpauseButton.Get()) button->onClick.AddListener([this] { UnPause(); });
}

void PauseController::Update() {
  // The pause key (P, a controller's Start, and the platform's press when
  // the player leaves the game) is a press of the pause button while that
  // can be pressed; it never resumes, so leaving twice keeps the game paused.
  if (GetEngine().Input().GetKeyDown(engine::Key::P) && !IsPaused() && PauseButtonUsable()) Pause();
  GetEngine().Clock().SetTimeScale(timeScale);
}

bool PauseController::PauseButtonUsable() const {
  const engine::Button* button = pauseButton.Get();
  return button != nullptr && button->IsActiveAndEnabled();
}

void PauseController::OnDestroy() {
  // A controller destroyed before its first frame never registered; removing
  // then would drop whatever else holds the entry.
  if (registered_) Velmora::Singletons::Remove(this);
  GetEngine().Clock().SetTimeScale(1.0f);
}

void PauseController::Pause() {
  engine::Log::Info("Pausing");
  if (Pausing()) return;
  if (engine::Animator* animator = pauseAnimator.Get()) animator->SetTrigger("Show");
}

void PauseController::UnPause() {
  if (UnPausing()) return;
  if (engine::Animator* animator = pauseAnimator.Get()) animator->SetTrigger("Hide");
}

}  // namespace dropshaft
