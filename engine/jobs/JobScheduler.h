#pragma once

#include <concepts>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/jobs/JobHandle.h"

namespace engine {

// A job is a copyable record with `void Execute()`; the scheduler runs a
// copy of it, so everything the job shares with its owner goes through
// native containers, whose copies share storage.
template <typename J>
concept Job = std::copy_constructible<J> && requires(J& job) {
  { job.Execute() } -> std::same_as<void>;
};

// Runs jobs on one worker thread, in the order they were scheduled; or
// inline, inside Schedule, where there are no threads (the browser build
// without pthreads). Either way a job runs after every job scheduled before
// it and its handle behaves the same; inline, it is complete on return.
//
// Schedule from one thread (the engine's main thread). Execute runs on the
// worker and must touch only its own record, its native containers and
// whatever else nothing else uses meanwhile. Destruction waits for every job
// already scheduled to run, then joins the worker, so no handle is ever left
// waiting for a job that will not run.
class JobScheduler {
 public:
  enum class Mode { Worker, Inline };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  static constexpr Mode kPlatformMode = Mode::Inline;
#else
  static constexpr Mode kPlatformMode = Mode::Worker;
#endif

  explicit JobScheduler(Mode mode = kPlatformMode);
  Mode GetMode() const { return mode_; }

  // Repeatable mode, for runs that must play out the same every time (a
  // seeded headless run): the jobs still run on the worker, but a handle
  // asked whether its job is done waits for it, so the first poll after
  // scheduling always sees it completed whatever the machine's load. Off by
  // default. Affects jobs scheduled after the call.
  void SetRepeatable(bool repeatable) { repeatable_ = repeatable; }
  bool Repeatable() const { return repeatable_; }
  ~JobScheduler();
  JobScheduler(const JobScheduler&) = delete;
  JobScheduler& operator=(const JobScheduler&) = delete;

  // Copies `job` into the scheduler and queues it; returns at once. Main
  // thread only.
  template <Job J>
  JobHandle Schedule(const J& job) {
    auto state = std::make_shared<Scheduled<J>>(job);
    JobHandle handle(state);
    Enqueue(std::move(state));
    return handle;
  }

 private:
  // The job record lives inside its state, so scheduling costs one
  // allocation; it is dropped on the worker right after it ran.
  template <typename J>
  class Scheduled final : public jobs_detail::JobState {
   public:
    explicit Scheduled(const J& job) : job_(job) {}

   private:
    void Execute() override { job_->Execute(); }
    void Release() noexcept override { job_.reset(); }
    std::optional<J> job_;
  };

  void Enqueue(std::shared_ptr<jobs_detail::JobState> state);
  void WorkerLoop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<jobs_detail::JobState>> queue_;  // guarded by mutex_
  bool stopping_ = false;                                      // guarded by mutex_
  bool repeatable_ = false;                                    // main thread only
  const Mode mode_;
  std::thread worker_;  // Worker mode only, main thread only; started by the first job
};

}  // namespace engine
