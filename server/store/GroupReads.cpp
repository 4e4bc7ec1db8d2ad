/*
 * Gathers around-me asks from many request threads into one read transaction. AroundToken queues a
 * pointer to an item on its own stack and blocks on the future, which keeps the item and its ask
 * alive until ReadGroup, on a queue thread, answers or fails the whole group.
 */
#include "server/store/GroupReads.h"

#include <algorithm>
#include <exception>

namespace server {

GroupReads::GroupReads(Store& store, GroupReadOptions options)
    : store_(store),
      queue_(options.readers, options.maxGroup, options.gather,
             [this](std::vector<Item*>& group) { ReadGroup(group); }) {}

GroupReads::~GroupReads() = default;

std::optional<PlayerAround> GroupReads::AroundToken(const AroundAsk& ask, std::int64_t now) {
  Item item{&ask, now, {}};
  auto done = item.done.get_future();
  queue_.Push(&item);
  return done.get();
}

std::uint64_t GroupReads::Groups() const { return groups_; }
std::uint64_t GroupReads::Asks() const { return asks_; }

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
    GroupQueue<Item>::FailAll(group);
    return;
  }
  ++groups_;
  asks_ += group.size();
  // Answers are matched by position: answers[i] belongs to group[i]. An item may vanish once its
  // promise is set, so it is not touched again.
  for (std::size_t i = 0; i < group.size(); ++i) group[i]->done.set_value(std::move(answers[i]));
}

}  // namespace server
