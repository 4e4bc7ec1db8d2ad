#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace dropshaft {

// The continue panel's play button: plays its expiry animation once its
// animator has come to rest.
class InGamePlayButton : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;  // state "Idle", trigger "ContinueBtnExpire"

  // Starts a routine that checks at once and then once per frame whether the
  // animator is in "Idle"; in the first frame it is, fires
  // "ContinueBtnExpire" and ends. The scene decides what calls it.
  void ContinueButtonExpire();

 private:
  engine::Routine WaitForIdleThenExpire();
};

}  // namespace dropshaft
