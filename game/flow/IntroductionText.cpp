#include "game/flow/IntroductionText.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "game/profile/Settings.h"
#include "game/world/InputController.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void IntroductionText::Start() {
  engine::Text* t = text.Get();
  if (t == nullptr) return;
  // The input controller has already settled the mode (a device without
  // tilt plays by touch); without one, the stored setting says it.
  const InputMode mode = Velmora::Singletons::Has<InputController>()
                             ? Velmora::Singletons::Get<InputController>()->GetInputMode()
                             : Settings::GetInputMode();
  std::string words = mode == InputMode::TILT ? tiltSteering : touchSteering;
  if (GetEngine().App().IsEditor() && !keySteering.empty()) words += " " + keySteering;
  if (!rest.empty()) words += " " + rest;
  t->text = words;
}

}  // namespace dropshaft
