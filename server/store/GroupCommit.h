#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "server/store/GroupQueue.h"
#include "server/store/Store.h"

namespace server {

struct GroupCommitOptions {
  // Groups committing at once, each on a connection of its own. SQLite
  // lets one transaction write at a time, so one is all it can use.
  int committers = 1;
  // The most requests one transaction takes; those past it wait for the next.
  std::size_t maxGroup = 256;
};

// The writes of many requests, made durable by one commit. Requests that
// arrive while a transaction is committing queue up; the next transaction
// takes them all, runs each one's work in a part of its own (a savepoint),
// and commits once, so one flush to the disk stands for the whole group
// instead of one flush a request.
//
// What a request is promised is what a transaction of its own would give:
// its writes are kept all together or not at all (its part is undone when
// its work says so or throws), and Run() returns only after the commit
// that holds them returned, so nothing is acknowledged before it is on the
// disk. A commit that fails, or a database error inside any part (which may
// have ended the transaction), fails every request of the group: none of
// them is acknowledged and nothing of the group is kept. The requests of a
// group run one after another, each seeing the writes of those before it,
// as if their transactions had followed each other.
class GroupCommit {
 public:
  // Returns true to keep what it wrote, false to undo it. Runs on one of
  // the group's threads while the caller waits; it must not call Run().
  using Work = std::function<bool(Transaction&)>;

  GroupCommit(Store& store, GroupCommitOptions options);
  // Answers the work already queued, then stops.
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Runs `work` in the next group and waits for that group's commit.
  // Returns what `work` returned once its writes are committed (true) or
  // undone (false). Throws what `work` threw, its part undone and the rest
  // of the group unharmed, except a StoreError other than a conflict, which
  // fails the group; throws StoreError when the group's transaction could
  // not begin or commit.
  bool Run(const Work& work);

  // Requests waiting for a group to take them; transactions committed so
  // far, and the requests they held.
  std::size_t Waiting() const;
  std::uint64_t Groups() const;
  std::uint64_t Requests() const;

 private:
  struct Item {
    const Work* work;
    std::promise<bool> done;
  };

  void RunGroup(std::vector<Item*>& group);

  Store& store_;
  std::atomic<std::uint64_t> groups_{0};
  std::atomic<std::uint64_t> requests_{0};
  GroupQueue<Item> queue_;  // last: its threads stop before the rest goes
};

}  // namespace server
