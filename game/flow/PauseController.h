#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace dropshaft {

// The game scene's pause: the pause and unpause buttons start the pause
// panel's animation, and the engine's time scale is copied from `timeScale`
// every frame. The panel's animation is what moves `timeScale` (it must run
// on unscaled time, or a paused game could never resume); nothing in the
// code changes it after construction. The pause key presses the pause
// button while it can be pressed (never the unpause button): the platform
// presses it when the player leaves the game, so a run left behind waits
// behind its pause panel.
class PauseController : public engine::Component {
 public:
  // Scene fields.
  engine::Ref<engine::Animator> pauseAnimator;  // layer 0: "PauseShow", "PauseVisible", "PauseHide"
  engine::Ref<engine::Button> pauseButton;      // the in-game flow switches this component off and on
  engine::Ref<engine::Button> unpauseButton;
  float timeScale = 1.0f;

  // The panel is coming in, fully shown, or going away.
  bool IsPaused() const;
  bool Pausing() const;
  bool UnPausing() const;
  // Shows or hides the pause button's whole entity.
  void SetPauseButtonActive(bool active);

  // What the pause button's press does: writes "Pausing" to the log, then
  // fires "Show" unless the panel is coming in already. Also the back key's.
  void Pause();
  // What the unpause button's press does: fires "Hide" unless the panel is
  // going away already. Also the back key's.
  void UnPause();

  // Registers in the singletons registry and binds the two buttons.
  void Start() override;
  void Update() override;
  // Leaves the engine's time at its normal pace: a scene left while paused
  // (RESTART or MENU from the panel) must not start the next one frozen.
  void OnDestroy() override;

 private:
  bool PauseButtonUsable() const;
  bool InState(const char* name) const;

  bool registered_ = false;
};

}  // namespace dropshaft
