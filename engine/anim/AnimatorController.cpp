/*
 * Builds the state graph an Animator plays and sums up each state's ways out ahead of time. Names
 * are resolved to indices when a state or transition is added, so states must come before the
 * transitions that mention them. Each successful addition rebuilds the summaries, which let an
 * animator skip walking its transitions while none can be due. Bad input throws before the graph
 * is changed.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/base/ArgumentErrors.h"

namespace engine {

AnimatorController& AnimatorController::AddState(std::string name, AnimationClip clip) {
  if (name.empty()) throw ArgumentError("An animator state needs a name.", "name");
  if (FindState(name) >= 0) throw ArgumentError(fmt::format("The animator state \"{}\" exists already.", name), "name");
  // Written as a negated comparison so that NaN is refused too.
  if (!(clip.duration >= 0.0f))
    throw ArgumentOutOfRangeError("clip", fmt::format("The clip of state \"{}\" has a negative duration.", name));
  for (const AnimationEvent& e : clip.events) {
    // Animator counts all events of a non-looping clip as fired once its end is reached, which
    // holds only while none lies beyond it. A zero-length clip can have events at time 0 only.
    if (!(e.time >= 0.0f && e.time <= clip.duration))
      throw ArgumentOutOfRangeError("clip", fmt::format("An event of state \"{}\" lies outside its clip.", name));
  }
  states_.push_back(AnimatorState{std::move(name), std::move(clip)});
  // Keeps fromState_ parallel to states_, which Summarise and AddTransition index by state number.
  fromState_.emplace_back();
  Summarise();
  return *this;
}

AnimatorController& AnimatorController::SetEntryState(std::string_view name) {
  entry_ = RequireState(name, "entry");
  return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition t) {
  Link link;
  link.from = t.from.empty() ? -1 : RequireState(t.from, "from");
  link.to = RequireState(t.to, "to");
  // Values above 1 are allowed: state time is not wrapped, so 1.5 on a looping 2-second clip falls
  // due at 3 seconds.
  if (t.exitTime && !(*t.exitTime >= 0.0f))
    throw ArgumentOutOfRangeError("exitTime", "A transition's exit time cannot be negative.");
  link.trigger = std::move(t.trigger);
  if (!link.trigger.empty()) {
    link.triggerId = TriggerId(link.trigger);
    if (link.triggerId < 0) {
      // Numbered only after the checks above, so a refused transition leaves no trigger behind
      // that nothing could consume.
      link.triggerId = static_cast<int>(triggers_.size());
      triggers_.push_back(link.trigger);
    }
  }
  link.exitTime = t.exitTime;
  link.condition = std::move(t.condition);
  link.canTransitionToSelf = t.canTransitionToSelf;
  const int index = static_cast<int>(links_.size());
  (link.from < 0 ? fromAny_ : fromState_[static_cast<std::size_t>(link.from)]).push_back(index);
  links_.push_back(std::move(link));
  Summarise();
  return *this;
}

AnimatorController& AnimatorController::OnTrigger(std::string from, std::string trigger, std::string to) {
  return AddTransition({.from = std::move(from), .to = std::move(to), .trigger = std::move(trigger)});
}

AnimatorController& AnimatorController::OnEnd(std::string from, std::string to) {
  // On a zero-length clip the boundary is 0, so the way out is due on entry.
  return AddTransition({.from = std::move(from), .to = std::move(to), .exitTime = 1.0f});
}

AnimatorController& AnimatorController::FromAnyState(std::string trigger, std::string to) {
  // While the animator is already in the target state this link is passed over, so the trigger is
  // not consumed by it and stays set.
  return AddTransition({.to = std::move(to), .trigger = std::move(trigger)});
}

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::TriggerId(std::string_view trigger) const {
  if (trigger.empty()) return -1;
  for (std::size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i] == trigger) return static_cast<int>(i);
  return -1;
}

// Descriptions are built once, before any animator plays them: summing
// every state up again after each addition costs nothing that matters.
void AnimatorController::Summarise() {
  summaries_.assign(states_.size(), {});
  for (std::size_t state = 0; state < states_.size(); ++state) {
    StateSummary& summary = summaries_[state];
    const float duration = states_[state].clip.duration;
    auto consider = [&](const Link& link, bool asked) {
      // Every exit time is a stopping point, as Animator::Advance walks them.
      if (link.exitTime) summary.exits.push_back(*link.exitTime * duration);
      if (!asked) return;
      if (link.triggerId >= 0) {
        // Triggers 63 and up share bit 63, which also keeps the shift within 64 bits. A shared bit
        // can only cause a needless walk, since DueTransition checks the exact trigger.
        summary.triggers |= std::uint64_t{1} << std::min(link.triggerId, 63);
      } else if (link.exitTime) {
        summary.firstUntriggeredExit = std::min(summary.firstUntriggeredExit, *link.exitTime * duration);
      } else {
        summary.alwaysAsk = true;
      }
    };
    // A way out from any state is not asked in the state it leads to,
    // unless it may restart it.
    for (const int i : fromAny_) {
      const Link& link = links_[static_cast<std::size_t>(i)];
      consider(link, link.to != static_cast<int>(state) || link.canTransitionToSelf);
    }
    for (const int i : fromState_[state]) consider(links_[static_cast<std::size_t>(i)], true);
    // Animator takes the first boundary later than its time as the next stop, which needs
    // ascending order.
    std::sort(summary.exits.begin(), summary.exits.end());
  }
}

int AnimatorController::RequireState(std::string_view name, const char* role) const {
  const int index = FindState(name);
  if (index < 0) throw ArgumentError(fmt::format("There is no animator state \"{}\".", name), role);
  return index;
}

}  // namespace engine
