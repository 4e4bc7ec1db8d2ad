#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiImage.h"

namespace dropshaft {

// A short flash over the shaft when its platforms take a new colour (the
// level generator's colour index moves on), so a new depth is felt. Only
// a picture: off with reduced motion.
class ColourFlash : public engine::Component {
 public:
  // The flash's alpha only; it takes no pointer.
  static constexpr bool kDrawingOnly = true;
  engine::Ref<engine::UiImage> flash;  // full screen, its colour's alpha driven here
  float peakAlpha = 0.22f;
  float seconds = 0.4f;

  void Start() override;
  void Update() override;

  bool Flashing() const { return left_ > 0.0f; }

 private:
  int lastIndex_ = -1;
  float left_ = 0.0f;
};

}  // namespace dropshaft
