#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace dropshaft {

// Fills the menu's one-time introduction with how to steer in the input
// mode in force (tilt, or a finger held left or right of the centre), adds
// the keys on a desktop, and ends with `rest`. Acts before its first frame;
// on a visit that does not show the introduction its entity is inactive
// and it does nothing.
class IntroductionText : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::Text> text;
  std::string tiltSteering;
  std::string touchSteering;
  std::string keySteering;  // desktop only
  std::string rest;

  void Start() override;
};

}  // namespace dropshaft
