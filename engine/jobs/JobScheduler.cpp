#include "engine/jobs/JobScheduler.h"

namespace engine {

JobScheduler::JobScheduler(Mode mode) : mode_(mode) {}

JobScheduler::~JobScheduler() {
  if (mode_ == Mode::Inline) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

void JobScheduler::Enqueue(std::shared_ptr<jobs_detail::JobState> state) {
  if (repeatable_) state->SetWaitWhenPolled();
  if (mode_ == Mode::Inline) {
    // Every earlier job ran inside its own Schedule call, so order holds.
    state->Run();
    return;
  }
  // The worker starts with the first job, so an engine that never schedules
  // one (most tests) never starts a thread.
  if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(state));
  }
  wake_.notify_one();
}

void JobScheduler::WorkerLoop() {
  for (;;) {
    std::shared_ptr<jobs_detail::JobState> next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping still drains the queue: handles of queued jobs must complete.
      if (queue_.empty()) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    next->Run();
  }
}

}  // namespace engine

