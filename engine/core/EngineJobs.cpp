#include "engine/core/Engine.h"
#include "engine/jobs/JobScheduler.h"

namespace engine {

// The worker thread starts with the first job a game schedules, so engines
// that never schedule one (most tests) never start a thread.
JobScheduler& Engine::Jobs() {
  if (!jobs_) jobs_ = std::make_shared<JobScheduler>();
  return *jobs_;
}

}  // namespace engine
