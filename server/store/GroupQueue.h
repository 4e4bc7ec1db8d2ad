#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace server {

// What callers queue, taken in groups by threads of the queue's own: a
// thread takes everything waiting (up to `maxGroup`) once the oldest has
// waited `gather`, and hands the group to `take`; what comes meanwhile
// waits for the next. The callers wait for their answers as `take` gives
// them (each item carries its own promise). The groups of GroupCommit and
// GroupReads.
template <class Item>
class GroupQueue {
 public:
  using Take = std::function<void(std::vector<Item*>& group)>;

  GroupQueue(int threads, std::size_t maxGroup, std::chrono::microseconds gather, Take take)
      : maxGroup_(std::max<std::size_t>(1, maxGroup)), gather_(gather), take_(std::move(take)) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Loop(); });
  }
  // Takes what is already queued, then stops.
  ~GroupQueue() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (auto& t : threads_) t.join();
  }
  GroupQueue(const GroupQueue&) = delete;
  GroupQueue& operator=(const GroupQueue&) = delete;

  void Push(Item* item) {
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back(item, std::chrono::steady_clock::now());
    }
    queued_.notify_one();
  }

  // Inside a catch block: every item of the group is told the exception
  // being handled (each item's `done` is its promise).
  static void FailAll(std::vector<Item*>& group) {
    const auto failure = std::current_exception();
    for (Item* item : group) item->done.set_exception(failure);
  }

  std::size_t Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  void Loop() {
    std::vector<Item*> group;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing is left to take
        if (gather_.count() > 0) {
          const auto until = queue_.front().second + gather_;
          queued_.wait_until(lock, until, [&] { return stopping_ || queue_.size() >= maxGroup_; });
          if (queue_.empty()) continue;  // another thread took them meanwhile
        }
        const std::size_t take = std::min(queue_.size(), maxGroup_);
        group.clear();
        for (std::size_t i = 0; i < take; ++i) group.push_back(queue_[i].first);
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
      }
      take_(group);
    }
  }

  const std::size_t maxGroup_;
  const std::chrono::microseconds gather_;
  const Take take_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::pair<Item*, std::chrono::steady_clock::time_point>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server
