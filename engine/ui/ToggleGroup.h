#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Toggle;

// Makes its toggles exclusive: turning one on turns the others off. Toggles
// join by naming the group (Toggle::group). Only toggles on active entities
// take part.
class ToggleGroup : public Component {
 public:
  // Off: the toggle that is on cannot be turned off (by a click or by code)
  // while it is the only one on, so one stays on.
  bool allowSwitchOff = false;

  // The group's toggles, in creation order.
  std::vector<Toggle*> Members() const;
  bool AnyTogglesOn() const;
};

}  // namespace engine
