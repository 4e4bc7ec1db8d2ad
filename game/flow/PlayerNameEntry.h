#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace dropshaft {

// The settings panel's NAME entry: its button shows the player's name on
// the game service and, pressed, asks for a new one with the platform's
// own text entry (a line typed in the game on a desktop, the browser's own
// input in the page), which the service takes and cleans. Shown only for a
// service that keeps a name of its own (online play); without a text entry
// on the platform the button only shows the name.
class PlayerNameEntry : public engine::Component {
 public:
  engine::Ref<engine::Button> nameButton;
  std::string title = "YOUR NAME";

  void Start() override;
  void Update() override;

 private:
  void Ask();
  std::string shown_;
};

}  // namespace dropshaft
