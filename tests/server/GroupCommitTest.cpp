// Writes of concurrent requests committed together: each request's writes
// kept or undone as a whole, and a failed group keeping nothing of anyone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "TestDatabase.h"
#include "server/core/Secrets.h"
#include "server/store/GroupCommit.h"

namespace dropshaft::test {
namespace {

using namespace server;

// What one request does in the group, and what it was told.
enum class Does { Keep, Undo, Conflict, Throw, FailDatabase };
struct Told {
  bool returned = false;
  bool kept = false;
  bool conflict = false;
  bool storeError = false;
  bool otherError = false;
};

// A request that holds the group's thread from when it starts until
// released, so that the requests after it queue up meanwhile.
class Holder {
 public:
  explicit Holder(GroupCommit& writes)
      : thread_([this, &writes] {
          writes.Run([this](Transaction&) {
            started_ = true;
            while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
          });
        }) {
    while (!started_) std::this_thread::yield();
  }
  ~Holder() { Release(); }
  void Release() {
    release_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> started_{false};
  std::atomic<bool> release_{false};
  std::thread thread_;
};

class GroupCommitTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->Available()) GTEST_SKIP() << "no PostgreSQL here: set DROPSHAFT_TEST_POSTGRES (scripts/test does)";
    store_ = db_->Open(8);
    auto tx = store_->Begin(true);
    taken_ = {Secrets::RandomToken(12), "device-" + Secrets::RandomToken(12), "s", "h", "Taken", 0};
    tx->InsertAccount(taken_);
    tx->Commit();
  }

  // One account a request writes, named after it.
  static AccountRecord AccountOf(const std::string& name) {
    return {"id-" + name + "-" + Secrets::RandomToken(6), "device-" + Secrets::RandomToken(12), "s", "h", name, 0};
  }

  // Runs `plan` as concurrent requests that all land in one group: a first
  // request holds the group's thread until every other one is waiting, so
  // they can only be taken together. Returns what each was told and the
  // account each tried to write.
  std::vector<std::pair<Told, AccountRecord>> RunTogether(GroupCommit& writes, const std::vector<Does>& plan) {
    Holder holder(writes);

    std::vector<std::pair<Told, AccountRecord>> results(plan.size());
    std::vector<std::thread> requests;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      results[i].second = AccountOf("R" + std::to_string(i));
      requests.emplace_back([&, i] {
        Told& told = results[i].first;
        try {
          told.kept = writes.Run([&](Transaction& tx) {
            tx.InsertAccount(results[i].second);
            switch (plan[i]) {
              case Does::Keep: return true;
              case Does::Undo: return false;
              case Does::Conflict: tx.InsertAccount(taken_); return true;  // a known device
              case Does::Throw: throw std::runtime_error("a fault of the request's own");
              case Does::FailDatabase: throw StoreError("the disk is full");
            }
            return true;
          });
          told.returned = true;
        } catch (const StoreConflict&) {
          told.conflict = true;
        } catch (const StoreError&) {
          told.storeError = true;
        } catch (const std::runtime_error&) {
          told.otherError = true;
        }
      });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (writes.Waiting() < plan.size() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    holder.Release();
    for (auto& t : requests) t.join();
    return results;
  }

  bool Exists(const AccountRecord& a) { return store_->Begin(false)->FindAccount(a.id).has_value(); }

  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<Store> store_;
  AccountRecord taken_;
};

std::string SuiteName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

TEST_P(GroupCommitTest, ConcurrentRequestsShareOneCommitAndEachKeepsOrUndoesItsOwnWrites) {
  GroupCommit writes(*store_, {});
  const std::vector<Does> plan = {Does::Keep, Does::Undo, Does::Conflict, Does::Keep, Does::Throw, Does::Keep};
  const auto results = RunTogether(writes, plan);
  // The holder's transaction, then one for all six.
  EXPECT_EQ(writes.Groups(), 2u);
  EXPECT_EQ(writes.Requests(), 7u);
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const auto& [told, account] = results[i];
    switch (plan[i]) {
      case Does::Keep:
        EXPECT_TRUE(told.returned && told.kept) << i;
        EXPECT_TRUE(Exists(account)) << i;
        break;
      case Does::Undo:
        EXPECT_TRUE(told.returned && !told.kept) << i;
        EXPECT_FALSE(Exists(account)) << i << ": an undone request's first write stays undone";
        break;
      case Does::Conflict:
        EXPECT_TRUE(told.conflict) << i;
        EXPECT_FALSE(Exists(account)) << i;
        break;
      case Does::Throw:
        EXPECT_TRUE(told.otherError) << i;
        EXPECT_FALSE(Exists(account)) << i;
        break;
      case Does::FailDatabase:
        break;
    }
  }
}

TEST_P(GroupCommitTest, ADatabaseFailureInAGroupFailsEveryRequestInItAndKeepsNothing) {
  GroupCommit writes(*store_, {});
  const std::vector<Does> plan = {Does::Keep, Does::Keep, Does::FailDatabase, Does::Keep};
  const auto results = RunTogether(writes, plan);
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_TRUE(results[i].first.storeError) << i << ": no request of a failed group is acknowledged";
    EXPECT_FALSE(Exists(results[i].second)) << i;
  }
  // The next group commits as usual.
  const auto after = AccountOf("After");
  EXPECT_TRUE(writes.Run([&](Transaction& tx) {
    tx.InsertAccount(after);
    return true;
  }));
  EXPECT_TRUE(Exists(after));
}

TEST_P(GroupCommitTest, ARequestSeesTheWritesOfThoseBeforeItInItsGroup) {
  // Two requests of one group insert the same device: the second finds the
  // first one's row, as if their transactions had followed each other.
  GroupCommit writes(*store_, {});
  const auto first = AccountOf("First");
  Holder holder(writes);
  std::atomic<int> seen{0};
  std::thread a([&] {
    writes.Run([&](Transaction& tx) {
      tx.InsertAccount(first);
      return true;
    });
  });
  while (writes.Waiting() < 1) std::this_thread::yield();
  std::thread b([&] {
    writes.Run([&](Transaction& tx) {
      if (tx.FindAccountByDevice(first.deviceId)) ++seen;
      return true;
    });
  });
  while (writes.Waiting() < 2) std::this_thread::yield();
  holder.Release();
  a.join();
  b.join();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(writes.Groups(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupCommitTest, ::testing::ValuesIn(TestDatabase::Engines()), SuiteName);

}  // namespace
}  // namespace dropshaft::test
