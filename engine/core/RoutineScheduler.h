#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/EntityId.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class Engine;

// Owns the running routines of one engine. Routines belong to a component:
// they end with it, stand still while its entity is inactive, and stand
// still while the time scale is 0. A routine started during a pass is merged
// into the list afterwards and first resumes in the next frame's pass;
// stopped routines are only marked, and swept once no pass is walking them.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine up to its first wait and keeps it if it has not ended.
  void Start(Component& owner, Routine routine);
  // Marks every routine of `owner` as stopped.
  void StopAll(const Component& owner);
  // Marks every routine whose owner lives on this entity as stopped.
  void StopAllOf(EntityId entity);
  // Phase 5 of the frame: resumes those waiting a frame, those whose scaled
  // delay is over and those whose condition now holds.
  void ResumeAll();
  // Destroys every routine at once (engine shutdown).
  void Clear();

  std::size_t Count() const;

 private:
  struct Entry {
    Component* owner;
    EntityId ownerId;
    Routine::Handle handle;
    std::int64_t startedFrame;
    bool stopped = false;
  };
  // Resumes one routine; false when it has ended (or failed).
  bool Step(Entry& entry);
  void Sweep() {
    if (passDepth_ == 0 && (anyStopped_ || !incoming_.empty())) SweepNow();
  }
  // Frees the stopped routines and merges the newcomers.
  void SweepNow();

  Engine& engine_;
  std::vector<Entry> entries_;
  std::vector<Entry> incoming_;
  int passDepth_ = 0;
  // Some entry was marked stopped since the last sweep: most frames stop
  // none and start none, and their sweep has nothing to do.
  bool anyStopped_ = false;
  void MarkStopped(Entry& entry) {
    entry.stopped = true;
    anyStopped_ = true;
  }
};

}  // namespace engine
