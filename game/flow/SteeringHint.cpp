/*
 * Shows the steering hint in a run that teaches steering and takes it away once the player has
 * steered enough. Start decides whether to teach, picks the words for the mode and asks the camera
 * for grace; Update adds up steering time until Finish ends the lesson.
 */
#include "game/flow/SteeringHint.h"

#include <cmath>

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "game/profile/Settings.h"
#include "game/replay/RunDirector.h"
#include "game/world/InGameCameraController.h"
#include "game/world/InputController.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void SteeringHint::Start() {
  teaching_ = RunDirector::CurrentTeachesSteering();
  if (!teaching_) {
    if (engine::Entity* root = hint.Get()) root->SetActive(false);
    return;
  }
  const InputController* input = Velmora::Singletons::Get<InputController>();
  mode_ = input != nullptr ? input->GetInputMode() : Settings::GetInputMode();
  const bool keys = GetEngine().App().IsEditor();
  // Keys take precedence: in the editor the key words appear even when the mode is tilt.
  if (engine::Text* text = caption.Get()) text->text = keys ? keyWords : mode_ == InputMode::TILT ? tiltWords : touchWords;
  if (engine::Entity* pads = touchPads.Get()) pads->SetActive(!keys && mode_ == InputMode::TAP_N_HOLD);
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Show");
  if (InGameCameraController* camera = Velmora::Singletons::Get<InGameCameraController>())
    camera->GiveGrace(graceSeconds, graceMargin);
}

void SteeringHint::Update() {
  if (!Teaching()) return;
  const InputController* input = Velmora::Singletons::Get<InputController>();
  // Time below the threshold is not counted but does not reset the sum: 0.4 s, a pause and another
  // 0.3 s pass the default 0.6 s. The absolute value lets both directions count.
  if (input == nullptr || std::abs(input->InputValue()) < steerThreshold) return;
  steered_ += GetEngine().Clock().deltaTime;
  if (steered_ >= steerSeconds) Finish();
}

void SteeringHint::Finish() {
  // Makes Teaching() false, so Update stops and Finish does not run again.
  taught_ = true;
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Hide");
  if (InGameCameraController* camera = Velmora::Singletons::Get<InGameCameraController>()) camera->EndGrace();
  // Watching a taught run teaches the watcher nothing about their own mode.
  if (RunDirector::CurrentKind() != RunKind::Watch) Settings::SetSteeringIntroduced(mode_);
}

}  // namespace dropshaft
