#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace services {

// Answers waiting for a later frame. A client posts the completion of a
// request here and runs RunDue from its Update, so callers are always called
// back from the frame loop and never from inside the call that asked.
class CallbackQueue {
 public:
  // Queues `fn` to run during the `updates`-th call of RunDue from now
  // (1 is the next call; smaller values count as 1).
  void Post(int updates, std::function<void()> fn);

  // Counts one update and runs, in the order they were posted, the callbacks
  // that are due. Callbacks posted while these run wait for a later call,
  // however short their delay, so a callback that asks again cannot loop
  // within one frame.
  void RunDue() {
    if (!items_.empty()) RunDueItems();  // the usual frame has none
  }

  std::size_t Pending() const { return items_.size(); }
  // Drops every waiting callback without calling it.
  void Clear() { items_.clear(); }

 private:
  struct Item {
    int updatesLeft;
    std::function<void()> fn;
  };
  void RunDueItems();
  std::vector<Item> items_;
};

}  // namespace services
