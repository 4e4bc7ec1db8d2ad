#include "server/store/GroupReads.h"

#include <algorithm>
#include <exception>

namespace server {

GroupReads::GroupReads(Store& store, GroupReadOptions options) : store_(store), options_(options) {
  options_.readers = std::max(1, options_.readers);
  options_.maxGroup = std::max<std::size_t>(1, options_.maxGroup);
  for (int i = 0; i < options_.readers; ++i) readers_.emplace_back([this] { Read(); });
}

GroupReads::~GroupReads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (auto& t : readers_) t.join();
}

std::optional<PlayerAround> GroupReads::AroundToken(const AroundAsk& ask, std::int64_t now) {
  Item item{&ask, now, std::chrono::steady_clock::now(), {}};
  auto done = item.done.get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&item);
  }
  queued_.notify_one();
  return done.get();
}

std::uint64_t GroupReads::Groups() const {
  std::lock_guard lock(mutex_);
  return groups_;
}

std::uint64_t GroupReads::Asks() const {
  std::lock_guard lock(mutex_);
  return asks_;
}

void GroupReads::Read() {
  std::vector<Item*> group;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing is left to answer
      const auto until = queue_.front()->queued + options_.gather;
      queued_.wait_until(lock, until, [&] { return stopping_ || queue_.size() >= options_.maxGroup; });
      if (queue_.empty()) continue;  // the other reader took them meanwhile
      const std::size_t take = std::min(queue_.size(), options_.maxGroup);
      group.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    ReadGroup(group);
  }
}

void GroupReads::ReadGroup(std::vector<Item*>& group) {
  std::vector<AroundAsk> asks;
  asks.reserve(group.size());
  // The latest time of the group: a token is checked at the moment it is read.
  std::int64_t now = 0;
  for (const Item* item : group) {
    asks.push_back(*item->ask);
    now = std::max(now, item->now);
  }
  std::vector<std::optional<PlayerAround>> answers;
  try {
    auto tx = store_.Begin(false);
    answers = tx->BoardAroundTokens(asks, now);
    tx->Commit();
  } catch (...) {
    const auto failure = std::current_exception();
    for (Item* item : group) item->done.set_exception(failure);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    ++groups_;
    asks_ += group.size();
  }
  for (std::size_t i = 0; i < group.size(); ++i) group[i]->done.set_value(std::move(answers[i]));
}

}  // namespace server
