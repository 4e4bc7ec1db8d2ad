#include "engine/jobs/JobScheduler.h"

namespace engine {

JobScheduler::JobScheduler() : worker_([this] { WorkerLoop(); }) {}

JobScheduler::~JobScheduler() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void JobScheduler::Enqueue(std::shared_ptr<jobs_detail::JobState> state) {
  if (repeatable_) state->SetWaitWhenPolled();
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

