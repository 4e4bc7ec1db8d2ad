/*
 * Passes enable changes and routines on to the entity's engine, and builds delayed calls out of
 * routines.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {


void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag must already hold the new value: the engine reads it to choose OnEnable or OnDisable.
  entity_->GetEngine().NotifyEnabledChanged(*this);
}

void Component::StartRoutine(Routine routine) { GetEngine().Routines().Start(*this, std::move(routine)); }

void Component::StopAllRoutines() { GetEngine().Routines().StopAll(*this); }

namespace {
// Parameters are copied into the coroutine frame, so nothing dangles.
Routine DelayedCall(std::function<void()> action, float seconds) {
  co_await WaitSeconds{seconds};
  action();
}
}  // namespace

void Component::Invoke(std::function<void()> action, float seconds) {
  // As a routine of this component, a pending call is also dropped by StopAllRoutines.
  StartRoutine(DelayedCall(std::move(action), seconds));
}

}  // namespace engine
