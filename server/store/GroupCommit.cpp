#include "server/store/GroupCommit.h"

#include <algorithm>
#include <exception>

namespace server {

GroupCommit::GroupCommit(Store& store, GroupCommitOptions options) : store_(store), options_(options) {
  options_.committers = std::max(1, options_.committers);
  options_.maxGroup = std::max<std::size_t>(1, options_.maxGroup);
  for (int i = 0; i < options_.committers; ++i) committers_.emplace_back([this] { Commit(); });
}

GroupCommit::~GroupCommit() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (auto& t : committers_) t.join();
}

bool GroupCommit::Run(const Work& work) {
  Item item{&work, {}};
  auto done = item.done.get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&item);
  }
  queued_.notify_one();
  return done.get();
}

std::size_t GroupCommit::Waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::uint64_t GroupCommit::Groups() const {
  std::lock_guard lock(mutex_);
  return groups_;
}

std::uint64_t GroupCommit::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void GroupCommit::Commit() {
  std::vector<Item*> group;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing is left to answer
      const std::size_t take = std::min(queue_.size(), options_.maxGroup);
      group.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    RunGroup(group);
  }
}

void GroupCommit::RunGroup(std::vector<Item*>& group) {
  // What each request will be told once the commit returned: kept or not,
  // or the exception its own work threw.
  struct Outcome {
    bool kept = false;
    std::exception_ptr error;
  };
  std::vector<Outcome> outcomes(group.size());
  try {
    auto tx = store_.Begin(true);
    for (std::size_t i = 0; i < group.size(); ++i) {
      tx->BeginPart();
      try {
        outcomes[i].kept = (*group[i]->work)(*tx);
      } catch (const StoreConflict&) {
        outcomes[i].error = std::current_exception();
      } catch (const StoreError&) {
        throw;  // the transaction may be gone: the group fails
      } catch (...) {
        outcomes[i].error = std::current_exception();
      }
      if (outcomes[i].kept && !outcomes[i].error) {
        tx->KeepPart();
      } else {
        outcomes[i].kept = false;
        tx->UndoPart();
      }
    }
    tx->Commit();
  } catch (...) {
    // A database error, or a failure to even hold the group (out of memory).
    const auto failure = std::current_exception();
    for (Item* item : group) item->done.set_exception(failure);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    ++groups_;
    requests_ += group.size();
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (outcomes[i].error) {
      group[i]->done.set_exception(outcomes[i].error);
    } else {
      group[i]->done.set_value(outcomes[i].kept);
    }
  }
}

}  // namespace server
