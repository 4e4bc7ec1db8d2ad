#include "server/store/GroupCommit.h"

#include <algorithm>
#include <exception>

namespace server {

GroupCommit::GroupCommit(Store& store, GroupCommitOptions options)
    : store_(store),
      queue_(options.committers, options.maxGroup, std::chrono::microseconds(0),
             [this](std::vector<Item*>& group) { RunGroup(group); }) {}

GroupCommit::~GroupCommit() = default;

bool GroupCommit::Run(const Work& work) {
  Item item{&work, {}};
  auto done = item.done.get_future();
  queue_.Push(&item);
  return done.get();
}

std::size_t GroupCommit::Waiting() const { return queue_.Waiting(); }
std::uint64_t GroupCommit::Groups() const { return groups_; }
std::uint64_t GroupCommit::Requests() const { return requests_; }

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
    GroupQueue<Item>::FailAll(group);
    return;
  }
  ++groups_;
  requests_ += group.size();
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (outcomes[i].error) {
      group[i]->done.set_exception(outcomes[i].error);
    } else {
      group[i]->done.set_value(outcomes[i].kept);
    }
  }
}

}  // namespace server
