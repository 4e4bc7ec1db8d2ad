#pragma once

#include "engine/base/Insets.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

namespace dropshaft::scenes {

// Keeps its element (stretched over its canvas) inside the screen's safe
// area (Engine::SafeArea; during a run, the run's: RunDirector::RunSafeArea), so the HUD's controls stay clear of a phone's
// notch and bars while backgrounds outside the element still reach the
// edges. Lays the element out again only when the insets or the canvas's
// scale change.
//
// A `band` along the top of the canvas (a background behind the HUD) is
// made `bandHeight` reference pixels tall plus the top inset, so it also
// covers what the phone keeps above the safe area.
class SafeAreaFitter : public engine::Component {
 public:
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Entity> band;
  float bandHeight = 0.0f;

  void Start() override { Fit(); }
  void Update() override { Fit(); }

 private:
  void Fit();

  engine::Insets applied_{-1.0f, -1.0f, -1.0f, -1.0f};
  float appliedScale_ = 0.0f;
};

}  // namespace dropshaft::scenes
