#include "game/flow/ButtonClickSound.h"

#include "engine/core/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/sound/AudioController.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void ButtonClickSound::PlayClick() {
  // Looked up at every click: the sound controller survives scene loads and
  // a menu without one (a test scene) simply stays silent.
  if (!Velmora::Singletons::Has<AudioController>()) return;
  if (AudioController* audio = Velmora::Singletons::Get<AudioController>()) audio->PlaySound(clickSoundId);
}

void ButtonClickSound::Start() {
  if (auto* button = GetEntity().GetComponent<engine::Button>()) button->onClick.AddListener([] { PlayClick(); });
  if (auto* toggle = GetEntity().GetComponent<engine::Toggle>())
    toggle->onValueChanged.AddListener([](bool) { PlayClick(); });
}

}  // namespace dropshaft
