#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

// A named state of an animator and the clip it plays.
struct AnimatorState {
  std::string name{};
  AnimationClip clip{};
};

// A way out of a state. It is taken in the animation phase as soon as all
// of its requirements hold; the first one that holds wins (transitions from
// any state before those of the current state, each group in the order they
// were added).
struct AnimatorTransition {
  std::string from{};  // the state it leaves; empty: any state
  std::string to{};
  // A trigger it needs; taking the transition consumes it. Empty: none.
  std::string trigger{};
  // The fraction of the from-state's clip that must have played (1 = its
  // end). Time left over past that point carries into the next state.
  std::optional<float> exitTime{};
  // Optional extra requirement, asked each time the transition is considered.
  std::function<bool()> condition{};
  // For transitions from any state: whether it may restart the state it
  // leads to. Off, so a held condition cannot restart a state every frame.
  bool canTransitionToSelf = false;
};

// The description of an animator's behaviour: states with their clips, the
// entry state and the transitions between them. Build it once (in a scene
// builder or template), then share it read-only between animators through a
// shared_ptr<const AnimatorController>. Mistakes in a description (a state
// named twice, a transition to an unknown state) throw ArgumentError or
// ArgumentOutOfRangeError at once, while the scene is being built.
class AnimatorController {
 public:
  // Adds a state. The first state added is the entry state unless
  // SetEntryState names another one.
  AnimatorController& AddState(std::string name, AnimationClip clip = {});
  AnimatorController& SetEntryState(std::string_view name);
  // States named by the transition must have been added already.
  AnimatorController& AddTransition(AnimatorTransition transition);

  // Shorthands for the usual transitions.
  AnimatorController& OnTrigger(std::string from, std::string trigger, std::string to);
  AnimatorController& OnEnd(std::string from, std::string to);
  AnimatorController& FromAnyState(std::string trigger, std::string to);

  // Resolved form of a transition, as the animator walks them.
  struct Link {
    int from = -1;  // -1: any state
    int to = 0;
    std::string trigger;
    int triggerId = -1;  // the trigger's number (see TriggerId); -1: none
    std::optional<float> exitTime;
    std::function<bool()> condition;
    bool canTransitionToSelf = false;
  };

  int StateCount() const { return static_cast<int>(states_.size()); }
  const AnimatorState& State(int index) const { return states_.at(static_cast<std::size_t>(index)); }
  // The index of the state with this name, or -1.
  int FindState(std::string_view name) const;
  // -1 while the description has no state.
  int EntryState() const { return states_.empty() ? -1 : entry_; }
  const std::vector<Link>& Links() const { return links_; }
  // The transitions an animator in `state` considers, in the order it
  // considers them: those from any state, then the state's own. Indices
  // into Links().
  const std::vector<int>& FromAnyState() const { return fromAny_; }
  const std::vector<int>& FromState(int state) const { return fromState_.at(static_cast<std::size_t>(state)); }
  // Whether any transition needs this trigger.
  bool UsesTrigger(std::string_view trigger) const { return TriggerId(trigger) >= 0; }
  // Triggers are numbered 0, 1, ... in the order transitions first named
  // them; -1 for one no transition needs.
  int TriggerId(std::string_view trigger) const;
  int TriggerCount() const { return static_cast<int>(triggers_.size()); }

  // What an animator in a state must ask before it may rest there: the
  // state's ways out (those from any state that may lead to it included)
  // summed up once, so that an animator with nothing due finds it out
  // without walking its transitions.
  struct StateSummary {
    // The triggers a way out needs, as bits: bit n for trigger n below 63,
    // bit 63 for any from 63 on (as Animator keeps the triggers set).
    std::uint64_t triggers = 0;
    // A way out needs neither a trigger nor an exit time: only its
    // condition, or nothing, decides.
    bool alwaysAsk = false;
    // The earliest exit boundary (exit time times the state's clip length)
    // of a way out that needs no trigger; +infinity for none.
    float firstUntriggeredExit = std::numeric_limits<float>::infinity();
    // The exit boundaries of every way out with an exit time, ascending:
    // the points where an advance stops on its way.
    std::vector<float> exits;
  };
  const StateSummary& Summary(int state) const { return summaries_.at(static_cast<std::size_t>(state)); }
  // The same without the range check, for an index known to be a state's
  // (an animator's current state).
  const AnimatorState& StateAt(int state) const { return states_[static_cast<std::size_t>(state)]; }
  const StateSummary& SummaryAt(int state) const { return summaries_[static_cast<std::size_t>(state)]; }

 private:
  int RequireState(std::string_view name, const char* role) const;
  void Summarise();

  std::vector<AnimatorState> states_;
  std::vector<Link> links_;
  std::vector<int> fromAny_;
  std::vector<std::vector<int>> fromState_;  // by state
  std::vector<std::string> triggers_;        // by number
  std::vector<StateSummary> summaries_;      // by state
  int entry_ = 0;
};

}  // namespace engine
