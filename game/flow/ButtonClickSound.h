#pragma once

#include "engine/core/Component.h"

namespace dropshaft {

// Plays the click sound (sound 4) when the button on its entity is clicked
// or the toggle on its entity changes value, whatever the new value. An
// entity with both gets both.
class ButtonClickSound : public engine::Component {
 public:
  static constexpr int clickSoundId = 4;

  void Start() override;

 private:
  static void PlayClick();
};

}  // namespace dropshaft
