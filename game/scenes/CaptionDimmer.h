#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace dropshaft::scenes {

// Fades a widget's caption while the widget takes no input (switched off,
// or under a canvas group that locks it), so a disabled button reads as
// disabled from its text as well as from its tinted image. It touches only
// the caption's alpha, so code that colours captions keeps its colours.
class CaptionDimmer final : public engine::Component {
 public:
  static constexpr float disabledAlpha = 0.4f;

  engine::Ref<engine::Selectable> widget;
  engine::Ref<engine::Text> caption;

  void LateUpdate() override;
};

}  // namespace dropshaft::scenes
