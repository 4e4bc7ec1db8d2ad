#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Entity.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// Zero-length states may lead into one another; a description whose states
// lead round in a circle must not hang the frame.
constexpr int kMaxTransitionsPerAdvance = 32;
// A looping clip far shorter than a frame fires each event at most this often per frame.
constexpr int kMaxLoopsPerAdvance = 64;
const std::string kNoState;
}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  if (inTurn_ && !replaced_) replaced_ = std::move(controller_);
  controller_ = std::move(controller);
  triggers_.assign(controller_ ? static_cast<std::size_t>(controller_->TriggerCount()) : 0u, false);
  triggerBits_ = 0;
  highTriggersSet_ = 0;
  state_ = -1;
  standing_ = false;
  if (controller_ && controller_->EntryState() >= 0) Enter(controller_->EntryState());
}

void Animator::SetTrigger(std::string_view name) {
  const int id = controller_ ? controller_->TriggerId(name) : -1;
  if (id < 0) {
    Log::Warning(fmt::format("Animator of \"{}\" has no transition on the trigger \"{}\".", GetEntity().Name(), name));
    return;
  }
  if (static_cast<std::size_t>(id) >= triggers_.size()) triggers_.resize(static_cast<std::size_t>(id) + 1, false);
  SetTriggerFlag(id, true);
}

void Animator::ResetTrigger(std::string_view name) {
  const int id = controller_ ? controller_->TriggerId(name) : -1;
  if (id >= 0 && static_cast<std::size_t>(id) < triggers_.size()) SetTriggerFlag(id, false);
}

void Animator::SetTriggerFlag(int id, bool set) {
  const auto at = static_cast<std::size_t>(id);
  if (triggers_[at] == set) return;
  triggers_[at] = set;
  // A trigger set may make a way out due: the next frame is Advance's.
  if (set) standing_ = false;
  // Triggers from 63 on share the last bit, which stays set while any of them is.
  if (id >= 63) highTriggersSet_ += set ? 1 : -1;
  const std::uint64_t bit = std::uint64_t{1} << std::min(id, 63);
  triggerBits_ = set || (id >= 63 && highTriggersSet_ > 0) ? triggerBits_ | bit : triggerBits_ & ~bit;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int id = controller_ ? controller_->TriggerId(name) : -1;
  return id >= 0 && static_cast<std::size_t>(id) < triggers_.size() && triggers_[static_cast<std::size_t>(id)];
}

const std::string& Animator::CurrentStateName() const {
  return state_ >= 0 ? controller_->State(state_).name : kNoState;
}

float Animator::NormalizedTime() const {
  if (state_ < 0) return 0.0f;
  const float duration = controller_->State(state_).clip.duration;
  return duration > 0.0f ? time_ / duration : 1.0f;
}

bool Animator::Play(std::string_view stateName) {
  const int index = controller_ ? controller_->FindState(stateName) : -1;
  if (index < 0) {
    Log::Warning(fmt::format("Animator of \"{}\" has no state \"{}\" to play.", GetEntity().Name(), stateName));
    return false;
  }
  Enter(index);
  ApplyAt(controller_->State(index).clip, 0.0f);
  return true;
}

void Animator::Enter(int state) {
  restKnown_ = false;
  appliedKnown_ = false;
  standing_ = false;
  state_ = state;
  time_ = 0.0f;
  firedUpTo_ = -1.0f;
}

void Animator::Rest(const AnimatorController::StateSummary& summary) {
  restBelow_ = summary.alwaysAsk ? -std::numeric_limits<float>::infinity() : summary.firstUntriggeredExit;
  restUpTo_ = std::numeric_limits<float>::infinity();
  for (const float boundary : summary.exits)
    if (boundary > time_) {
      restUpTo_ = boundary;
      break;
    }
  restKnown_ = true;
}

float Animator::ExitBoundary(const AnimatorController::Link& link) const {
  return *link.exitTime * controller_->State(state_).clip.duration;
}

// Nothing can be due while no trigger a way out needs is set, no way out is
// left to its condition alone, and no exit time has come: DueTransition's
// walk would find nothing.
inline bool Animator::MayLeave(const AnimatorController::StateSummary& summary) const {
  return (summary.triggers & triggerBits_) != 0 || summary.alwaysAsk || time_ >= summary.firstUntriggeredExit;
}

const AnimatorController::Link* Animator::DueTransition() const {
  auto due = [this](const AnimatorController::Link& link) {
    if (link.triggerId >= 0 && !(static_cast<std::size_t>(link.triggerId) < triggers_.size() &&
                                 triggers_[static_cast<std::size_t>(link.triggerId)]))
      return false;
    if (link.exitTime && time_ < ExitBoundary(link)) return false;
    return !link.condition || link.condition();
  };
  const auto& links = controller_->Links();
  for (const int i : controller_->FromAnyState()) {
    const auto& link = links[static_cast<std::size_t>(i)];
    if ((link.to != state_ || link.canTransitionToSelf) && due(link)) return &link;
  }
  for (const int i : controller_->FromState(state_))
    if (due(links[static_cast<std::size_t>(i)])) return &links[static_cast<std::size_t>(i)];
  return nullptr;
}

inline void Animator::CollectEvents(const AnimationClip& clip, float upTo, std::vector<const AnimationEvent*>& fired) {
  const float from = firedUpTo_;
  firedUpTo_ = upTo;
  if (!clip.events.empty() && upTo > from) CollectPassedEvents(clip, from, upTo, fired);
}

void Animator::CollectPassedEvents(const AnimationClip& clip, float from, float upTo,
                                   std::vector<const AnimationEvent*>& fired) {
  const std::size_t first = fired.size();
  std::vector<std::pair<float, const AnimationEvent*>>& passed = passed_;
  passed.clear();
  if (!clip.loop || clip.duration <= 0.0f) {
    for (const AnimationEvent& e : clip.events)
      if (e.time > from && e.time <= upTo) passed.emplace_back(e.time, &e);
  } else {
    // Occurrence k of an event is at e.time + k * duration.
    for (const AnimationEvent& e : clip.events) {
      auto count = [&](float t) { return t < e.time ? 0.0f : std::floor((t - e.time) / clip.duration) + 1.0f; };
      const float before = count(from);
      const float total = std::min(count(upTo) - before, static_cast<float>(kMaxLoopsPerAdvance));
      for (int k = 0; k < static_cast<int>(total); ++k)
        passed.emplace_back(e.time + (before + static_cast<float>(k)) * clip.duration, &e);
    }
  }
  std::stable_sort(passed.begin(), passed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  fired.reserve(first + passed.size());
  for (const auto& p : passed) fired.push_back(p.second);
}

void Animator::Advance(float deltaTime, std::vector<const AnimationEvent*>& fired) {
  if (!controller_ || state_ < 0) return;
  const AnimatorState* state = &controller_->StateAt(state_);
  const AnimatorController::StateSummary* summary = &controller_->SummaryAt(state_);
  // A state entered by Play or SetController has not fired its time-0 events yet.
  CollectEvents(state->clip, time_, fired);
  const float remaining = std::isfinite(deltaTime) ? std::max(deltaTime, 0.0f) : 0.0f;
  // Most frames find an animator resting in its state: nothing is due now,
  // no exit point lies on the way and nothing falls due on arrival. It takes
  // the whole frame's time in one step, exactly as AdvanceAcross would.
  if (!restKnown_) Rest(*summary);
  const float target = time_ + remaining;
  if ((summary->triggers & triggerBits_) == 0 && target < restBelow_ && target <= restUpTo_) {
    time_ = target;
    if (time_ == restUpTo_) restKnown_ = false;  // the next exit point is another
    CollectEvents(state->clip, time_, fired);
    ApplyAt(state->clip, state->clip.LocalTime(time_));
    const AnimationClip& clip = state->clip;
    // Past its end a clip that does not loop shows its last point, and every
    // event (none lies beyond the end) has fired.
    standing_ = restKnown_ && appliedKnown_ && !clip.loop && time_ >= clip.duration && firedUpTo_ >= clip.duration;
    standBelow_ = std::min(restBelow_, restUpTo_);
    return;
  }
  AdvanceAcross(remaining, fired);
}

// The frame's time through the transitions that fall due on the way, each
// state taking its part of it.
void Animator::AdvanceAcross(float remaining, std::vector<const AnimationEvent*>& fired) {
  const AnimatorState* state = &controller_->StateAt(state_);
  const AnimatorController::StateSummary* summary = &controller_->SummaryAt(state_);
  int transitions = 0;
  for (;;) {
    if (const AnimatorController::Link* link = MayLeave(*summary) ? DueTransition() : nullptr) {
      if (++transitions > kMaxTransitionsPerAdvance) {
        if (!warnedLoop_) {
          warnedLoop_ = true;
          Log::Warning(fmt::format("Animator of \"{}\" keeps changing state within one frame; its states lead round in a circle.",
                                   GetEntity().Name()));
        }
        break;
      }
      if (link->triggerId >= 0) SetTriggerFlag(link->triggerId, false);
      // The state being left shows where it got to (a fade's last key), so
      // a property the next state does not move is not left part-way.
      ApplyAt(state->clip, state->clip.LocalTime(time_));
      Enter(link->to);
      state = &controller_->StateAt(state_);
      summary = &controller_->SummaryAt(state_);
      CollectEvents(state->clip, 0.0f, fired);
      continue;
    }
    if (remaining <= 0.0f) break;
    // Stop at the next exit point on the way, so that a transition taken
    // there hands the rest of the frame's time to the next state.
    float target = time_ + remaining;
    for (const float boundary : summary->exits)
      if (boundary > time_) {
        if (boundary < target) target = boundary;
        break;
      }
    remaining = target < time_ + remaining ? remaining - (target - time_) : 0.0f;
    time_ = target;
    CollectEvents(state->clip, time_, fired);
  }
  restKnown_ = false;
  ApplyAt(state->clip, state->clip.LocalTime(time_));
}

}  // namespace engine
