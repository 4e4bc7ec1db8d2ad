/*
 * The wait looks the animator up afresh each frame, so a missing one only keeps the routine
 * waiting.
 */
#include "game/flow/InGamePlayButton.h"

namespace dropshaft {

void InGamePlayButton::ContinueButtonExpire() { StartRoutine(WaitForIdleThenExpire()); }

engine::Routine InGamePlayButton::WaitForIdleThenExpire() {
  for (;;) {
    engine::Animator* a = animator.Get();
    if (a != nullptr && a->IsInState("Idle")) {
      a->SetTrigger("ContinueBtnExpire");
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace dropshaft
