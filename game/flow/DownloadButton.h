#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace dropshaft {

// A panel shown on the first menu visit after installation only, with a
// button that opens a store page (StoreLink) in the system's link opener.
class DownloadButton : public engine::Component {
 public:
  static constexpr std::string_view DownloadPanelConfig = "downloadPanel";

  // Scene fields.
  engine::Ref<engine::Entity> panel;
  engine::Ref<engine::Button> dunmereDownloadButton;

  // Shows the panel exactly when it was not shown before, records at once
  // (flushed) that it was, and binds the store link to the button.
  void Start() override;

 private:
  // True exactly when the store holds the integer 1 under "downloadPanel".
  static bool WasShown();
  static void SetWasShown(bool shown);
};

}  // namespace dropshaft
