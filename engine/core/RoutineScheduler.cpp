/*
 * Drives coroutines from their first step to their destruction. Start runs a routine at once and
 * stores it only if it is still waiting; ResumeAll then checks each stored wait once per frame and
 * resumes those that are due. Whatever ends, fails or is stopped is only marked, and SweepNow
 * destroys its handle later. passDepth_ is above 0 while any routine runs, which keeps entries_
 * from growing or shrinking under the loop.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/base/Log.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  // Destroys handles without regard to passDepth_, so it must not be called from inside a routine:
  // a coroutine may only be destroyed while suspended.
  for (auto* list : {&entries_, &incoming_}) {
    for (Entry& e : *list)
      if (e.handle) e.handle.destroy();
    list->clear();
  }
}

bool RoutineScheduler::Step(Entry& entry) {
  ++passDepth_;
  entry.handle.resume();
  --passDepth_;
  auto& promise = entry.handle.promise();
  // The promise is still readable after the end because final_suspend suspends. A stored exception
  // is logged here and goes no further, so the other routines of the pass still run.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      Log::Error(fmt::format("A routine of {} failed: {}", typeid(*entry.owner).name(), e.what()));
    } catch (...) {
      Log::Error(fmt::format("A routine of {} failed.", typeid(*entry.owner).name()));
    }
    return false;
  }
  return !entry.handle.done();
}

void RoutineScheduler::Start(Component& owner, Routine routine) {
  Entry entry{&owner, owner.Id(), routine.Release(), engine_.Clock().frameCount};
  // An empty Routine, default-made or already released, has no handle and is ignored.
  if (!entry.handle) return;
  if (!Step(entry)) {
    entry.handle.destroy();
    return;
  }
  // While a pass walks entries_, newcomers wait in incoming_.
  (passDepth_ > 0 ? incoming_ : entries_).push_back(entry);
}

void RoutineScheduler::StopAll(const Component& owner) {
  // Marking rather than destroying lets a routine stop its own owner's routines while it is itself
  // running.
  for (auto* list : {&entries_, &incoming_})
    for (Entry& e : *list)
      if (e.owner == &owner) MarkStopped(e);
}

void RoutineScheduler::StopAllOf(EntityId entity) {
  for (auto* list : {&entries_, &incoming_})
    for (Entry& e : *list)
      if (e.ownerId == entity) MarkStopped(e);
}

void RoutineScheduler::ResumeAll() {
  const FrameClock& clock = engine_.Clock();
  if (clock.timeScale > 0.0f) {
    ++passDepth_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Index, not reference: a routine may start others, which go to incoming_.
      if (entries_[i].stopped || entries_[i].startedFrame == clock.frameCount) continue;
      // The owner is dereferenced only after its entity is found alive.
      if (!engine_.IsAlive(entries_[i].ownerId)) {
        MarkStopped(entries_[i]);
        continue;
      }
      // Skipped before the wait is looked at, so a delay does not count down while the entity is
      // inactive.
      if (!entries_[i].owner->GetEntity().ActiveInHierarchy()) continue;
      auto& promise = entries_[i].handle.promise();
      bool ready = false;
      switch (promise.wait) {
        case Routine::promise_type::Wait::Frame: ready = true; break;
        case Routine::promise_type::Wait::Seconds:
          // A wait of 0.05 s at 0.02 s a frame leaves 0.03, 0.01, then -0.01, and resumes in the
          // third pass. The overshoot is not carried into the next wait.
          promise.remainingSeconds -= clock.deltaTime;
          ready = promise.remainingSeconds <= 0.0f;
          break;
        case Routine::promise_type::Wait::Until: ready = !promise.condition || promise.condition(); break;
      }
      if (ready && !Step(entries_[i])) MarkStopped(entries_[i]);
    }
    --passDepth_;
  }
  // Also reached at time scale 0, so stopped routines are freed while time stands still.
  Sweep();
}

void RoutineScheduler::SweepNow() {
  anyStopped_ = false;
  auto sweep = [](std::vector<Entry>& list) {
    for (Entry& e : list)
      if (e.stopped) e.handle.destroy();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.stopped; }), list.end());
  };
  sweep(entries_);
  entries_.insert(entries_.end(), incoming_.begin(), incoming_.end());
  incoming_.clear();
  // A newcomer may have been stopped while it waited in incoming_, hence a second sweep after the
  // merge.
  sweep(entries_);
}

std::size_t RoutineScheduler::Count() const {
  std::size_t n = 0;
  for (const auto* list : {&entries_, &incoming_})
    for (const Entry& e : *list)
      if (!e.stopped) ++n;
  return n;
}

}  // namespace engine
