#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <optional>
#include <vector>

#include "server/store/GroupQueue.h"
#include "server/store/Store.h"

namespace server {

struct GroupReadOptions {
  // Groups read at once, each on a connection of its own.
  int readers = 1;
  // The most asks one read takes; those past it wait for the next.
  std::size_t maxGroup = 64;
  // How long a read waits, from its first ask, for the asks of the next
  // moment to join it (less when the group fills). Reads that follow each
  // other at once are each of an ask or two, and each pays again for its
  // statement's start; 1 ms is a tenth of the 10 ms an answer may take.
  std::chrono::microseconds gather{1000};
};

// The around-me reads of many requests, made by one statement. Asks that
// arrive while a read is running queue up; the next read takes them all.
// A database across the network spends most of a small read on starting
// its statement (the plan's nodes, the round trip, waking its process),
// which a group shares out; each ask's rows still come from one statement,
// so one snapshot, as a read of its own would give.
class GroupReads {
 public:
  GroupReads(Store& store, GroupReadOptions options);
  // Answers the asks already queued, then stops.
  ~GroupReads();
  GroupReads(const GroupReads&) = delete;
  GroupReads& operator=(const GroupReads&) = delete;

  // Transaction::BoardAroundToken, read in the next group; waits for it.
  // Throws StoreError when the group's read failed.
  std::optional<PlayerAround> AroundToken(const AroundAsk& ask, std::int64_t now);

  // Reads made so far, and the asks they held.
  std::uint64_t Groups() const;
  std::uint64_t Asks() const;

 private:
  struct Item {
    const AroundAsk* ask;
    std::int64_t now;
    std::promise<std::optional<PlayerAround>> done;
  };

  void ReadGroup(std::vector<Item*>& group);

  Store& store_;
  std::atomic<std::uint64_t> groups_{0};
  std::atomic<std::uint64_t> asks_{0};
  GroupQueue<Item> queue_;  // last: its threads stop before the rest goes
};

}  // namespace server
