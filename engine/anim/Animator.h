#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

enum class AnimatorUpdateMode {
  Normal,        // scaled time: stands still while the time scale is 0
  UnscaledTime,  // real time: keeps playing while the game is paused
};

// Plays an AnimatorController on one layer: the current state, its time,
// and the triggers set and not yet consumed. The AnimationSystem advances it
// in the animation phase of every frame while it is enabled on an active
// entity; in between it holds still (its state survives being disabled).
//
// The current state's tracks are set whenever the point of its clip moves,
// and once more when a state is entered or the animator comes back after
// being disabled or deactivated. A state that stands at one point of its
// clip (a held pose, a clip played to its end, any state while the time
// scale is 0 for a scaled animator) leaves its properties alone meanwhile:
// what else writes them then stands.
class Animator : public Component {
 public:
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  // Events fire only while this is on (widgets switch it around a hide).
  bool fireEvents = true;

  // Installs a description and enters its entry state (no tracks applied
  // yet: the next animation phase does that). Triggers set before are dropped.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }

  // Sets a trigger. It stays set until a transition that needs it is taken,
  // or until ResetTrigger. A trigger no transition uses is refused with a
  // warning, since it could never be consumed.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // The current state on the first (only) layer; empty without a controller.
  const std::string& CurrentStateName() const;
  bool IsInState(std::string_view name) const { return !name.empty() && CurrentStateName() == name; }
  // Seconds since the current state was entered, and the fraction of its
  // clip played (above 1 once a clip has played past its end or looped).
  float CurrentStateTime() const { return time_; }
  float NormalizedTime() const;

  // Enters a state now, from its start, and sets its tracks to their
  // starting values at once; its events at time 0 fire in the next
  // animation phase. Returns false (with a warning) for an unknown state.
  bool Play(std::string_view stateName);

  // Advances by `deltaTime` seconds: takes the transitions that are due
  // (several in a row when zero-length states lead on), then applies the
  // current state's tracks. Events passed on the way are appended to
  // `fired` in time order, for the caller to run afterwards; nothing here
  // calls outside code but the track setters and transition conditions.
  // Called by the AnimationSystem (and by tests).
  void Advance(float deltaTime, std::vector<const AnimationEvent*>& fired);

  // Back on after this, the current state's tracks are set again.
  void OnDisable() override {
    appliedKnown_ = false;
    standing_ = false;
  }

  // The frame of an animator standing at one point of its clip, all of
  // whose events have fired: its state's time moves on by `deltaTime` (a
  // frame's time: finite and not negative), which takes it to no exit point
  // and makes no transition due. Does nothing and returns false for any
  // other frame, which Advance takes. Inline: most animators stand most of
  // the time.
  bool StandStill(float deltaTime) {
    const float target = time_ + deltaTime;
    if (!standing_ || !(target < standBelow_)) return false;
    time_ = target;
    firedUpTo_ = target;
    return true;
  }

  // The animation system's turn with one animator: its advance and then its
  // events, which point into its description. A description replaced during
  // the turn stays alive until the turn is over.
  class Turn {
   public:
    explicit Turn(Animator& animator) : animator_(animator) { animator_.inTurn_ = true; }
    ~Turn() {
      animator_.inTurn_ = false;
      if (animator_.replaced_) animator_.replaced_.reset();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    Animator& animator_;
  };

 private:
  bool MayLeave(const AnimatorController::StateSummary& summary) const;
  const AnimatorController::Link* DueTransition() const;
  void SetTriggerFlag(int id, bool set);
  void Enter(int state);
  // Appends the events of `clip` (the current state's) passed on the way to `upTo`.
  void CollectEvents(const AnimationClip& clip, float upTo, std::vector<const AnimationEvent*>& fired);
  void CollectPassedEvents(const AnimationClip& clip, float from, float upTo, std::vector<const AnimationEvent*>& fired);
  float ExitBoundary(const AnimatorController::Link& link) const;
  void AdvanceAcross(float remaining, std::vector<const AnimationEvent*>& fired);
  // Finds how far the current state's time may go in one step (see restBelow_).
  void Rest(const AnimatorController::StateSummary& summary);
  // Sets the tracks of `clip` (the current state's) at `localTime`, unless
  // they were set at that point last.
  void ApplyAt(const AnimationClip& clip, float localTime) {
    if (appliedKnown_ && localTime == appliedAt_) return;
    clip.Apply(localTime);
    appliedKnown_ = true;
    appliedAt_ = localTime;
  }

  std::shared_ptr<const AnimatorController> controller_;
  bool inTurn_ = false;
  // The description this turn began with, once SetController replaced it.
  std::shared_ptr<const AnimatorController> replaced_;
  int state_ = -1;
  float time_ = 0.0f;
  // Events at or before this state time have fired; below 0 nothing has.
  float firedUpTo_ = -1.0f;
  // The set triggers, by the controller's trigger numbers.
  std::vector<bool> triggers_;
  // The same as bits: bit n for trigger n below 63, and bit 63 for any
  // trigger from 63 on (highTriggersSet_ counts those that are set).
  std::uint64_t triggerBits_ = 0;
  int highTriggersSet_ = 0;
  // CollectEvents' scratch list, kept so that passing events allocates nothing.
  std::vector<std::pair<float, const AnimationEvent*>> passed_;
  bool warnedLoop_ = false;
  // While no trigger a way out of the current state needs is set, an
  // advance to a time below restBelow_ (the first exit time of a way out
  // that needs no trigger; -infinity when one is left to its condition) and
  // up to restUpTo_ (the next exit point) takes no transition and passes no
  // exit point: one step of time. Found again when the state changes or the
  // time reaches restUpTo_.
  bool restKnown_ = false;
  float restBelow_ = 0.0f;
  float restUpTo_ = 0.0f;
  // The point of the current state's clip its tracks were last set at,
  // while appliedKnown_ (forgotten on entering a state and on OnDisable).
  bool appliedKnown_ = false;
  float appliedAt_ = 0.0f;
  // StandStill may take the frame: the rest range is known, the tracks are
  // set at the one point of the clip the state can show from now on (a
  // clip without length, or played to its end without looping), its events
  // have all fired, and no trigger has been set since. A time below
  // standBelow_ (the rest range's bounds, both left out) changes nothing else.
  bool standing_ = false;
  float standBelow_ = 0.0f;
};

}  // namespace engine
