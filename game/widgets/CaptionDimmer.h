#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace dropshaft {

// Fades a widget's caption while the widget takes no input (switched off,
// or under a canvas group that locks it), so a disabled button reads as
// disabled from its text as well as from its tinted image. It touches only
// the caption's alpha, so code that colours captions keeps its colours.
class CaptionDimmer final : public engine::Component {
 public:
  // A caption's alpha only shapes the picture: hit tests ignore it.
  static constexpr bool kDrawingOnly = true;
  static constexpr float disabledAlpha = 0.4f;

  engine::Ref<engine::Selectable> widget;
  engine::Ref<engine::Text> caption;

  // The caption's alpha is set every frame (other code may colour it), but
  // the widget is asked again only when interactability changed somewhere.
  void LateUpdate() override;

 private:
  std::uint64_t seenVersion_ = ~std::uint64_t{0};
  engine::Ref<engine::Selectable> seenWidget_;
  bool dimmed_ = false;
};

}  // namespace dropshaft
