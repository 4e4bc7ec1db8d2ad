#pragma once

#include <atomic>
#include <exception>
#include <memory>

namespace engine {

namespace jobs_detail {

// One scheduled job: the scheduler's copy of the record and its completion
// flag, shared by the scheduler and every handle to it.
class JobState {
 public:
  virtual ~JobState() = default;

  // Worker thread only: runs the job, drops the record, then publishes
  // completion, so that once a handle sees the job completed the worker
  // touches nothing of it any more.
  void Run() noexcept {
    try {
      Execute();
    } catch (...) {
      error_ = std::current_exception();
    }
    Release();
    done_.store(true, std::memory_order_release);
    done_.notify_all();
  }

  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  // Set before the job is queued: asking whether it is done waits for it.
  void SetWaitWhenPolled() { waitWhenPolled_ = true; }
  bool WaitWhenPolled() const { return waitWhenPolled_; }
  void Wait() const { done_.wait(false, std::memory_order_acquire); }
  // Valid once IsDone(): what Execute threw, if anything.
  const std::exception_ptr& Error() const { return error_; }

 protected:
  virtual void Execute() = 0;
  virtual void Release() noexcept = 0;

 private:
  std::atomic<bool> done_{false};
  std::exception_ptr error_;
  bool waitWhenPolled_ = false;  // written before the job is queued, then only read
};

}  // namespace jobs_detail

// The scheduler's receipt for one job. Copies refer to the same job. A
// default-constructed handle refers to none and counts as completed.
//
// Use handles on the thread that schedules, never from inside a job: with a
// single worker, a job waiting for another job would wait forever.
class JobHandle {
 public:
  JobHandle() = default;

  // Whether the job has finished running. Never blocks, unless its scheduler
  // is in repeatable mode (then it waits for the job first). Once true,
  // whatever the job wrote to its native containers is visible to this thread.
  bool IsCompleted() const {
    if (state_ == nullptr) return true;
    if (state_->WaitWhenPolled()) state_->Wait();
    return state_->IsDone();
  }

  // Blocks until the job has run; returns at once if it already has, so
  // calling it again is harmless. If the job's Execute threw, the exception
  // is rethrown here, on every call.
  void Complete() const {
    if (state_ == nullptr) return;
    state_->Wait();
    if (state_->Error()) std::rethrow_exception(state_->Error());
  }

 private:
  friend class JobScheduler;
  explicit JobHandle(std::shared_ptr<const jobs_detail::JobState> state) : state_(std::move(state)) {}

  std::shared_ptr<const jobs_detail::JobState> state_;
};

}  // namespace engine
