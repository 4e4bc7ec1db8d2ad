#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/flow/NumberTemplate.h"

namespace dropshaft {

// The menu's word on the run just played: when the menu comes back after a
// run, `scoreText` shows the score that run stored (its scene text is the
// template, "{0}" the score); a new best also shows `newBestText`, fires
// "Celebrate" on `celebrationAnimator` and plays `newBestSound`. An equal
// or lower score is shown without celebration. On a visit that does not
// follow a run both texts are hidden. Acts once, before its first frame.
class RunResultDisplay : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> newBestText;
  engine::Ref<engine::Animator> celebrationAnimator;
  int newBestSound = 8;

  void Start() override;

  // Whether this visit celebrated a new best (tests, the autopilot).
  bool Celebrated() const { return celebrated_; }

 private:
  NumberTemplate scoreTemplate_;
  bool celebrated_ = false;
};

}  // namespace dropshaft
