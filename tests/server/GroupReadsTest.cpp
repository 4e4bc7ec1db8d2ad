// Around-me reads of concurrent requests made together: each request gets
// its own holder and rows, and a read that fails fails its whole group.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestDatabase.h"
#include "server/core/Secrets.h"
#include "server/store/GroupReads.h"

namespace dropshaft::test {
namespace {

using namespace server;

// Asks GroupReads for around-me slices from several threads at once and checks that no answer is
// mixed up with another's. The parameterized test fills the engine's store in one committed
// transaction, then each asker compares its answers with the scores written there. Askers tally
// into an atomic counter that is read once they are joined. A second test needs no database: its
// store throws on Begin, and that error must reach each asker.
class GroupReadsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->Available()) GTEST_SKIP() << "no PostgreSQL here: set DROPSHAFT_TEST_POSTGRES (scripts/test does)";
    store_ = db_->Open(8);
  }

  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<Store> store_;
};

std::string SuiteName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

TEST_P(GroupReadsTest, ConcurrentAsksEachGetTheirOwnHolderAndRows) {
  // Forty players with scores 0, 10, ... 390, each signed in; a stranger's
  // token is refused.
  constexpr int Players = 40;
  std::vector<std::string> ids;
  {
    auto tx = store_->Begin(true);
    for (int i = 0; i < Players; ++i) {
      ids.push_back(Secrets::RandomToken(12));
      tx->InsertAccount({ids.back(), "device-" + ids.back(), "salt", "hash", "P" + std::to_string(i), 0});
      // No two scores are equal, so each rank is exact: player 39 with 390 is first, player 0 with
      // 0 is fortieth.
      tx->OfferBoardEntry("all-time", {i * 10, 1, ids.back()}, "run-" + ids.back());
      tx->InsertToken({"token " + std::to_string(i), ids.back(), 10'000});
    }
    tx->Commit();
  }
  GroupReads reads(*store_, {.readers = 2, .maxGroup = 7});
  std::atomic<int> wrong{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < 8; ++t) {
    askers.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        // The 160 asks run through 0 to 159 modulo 41, so each player comes up at least three
        // times, and the stranger's place, 40, at 40, 81 and 122.
        const int i = (t * 20 + round) % (Players + 1);
        const AroundAsk ask{"all-time", i == Players ? "no such token" : "token " + std::to_string(i), 1};
        const auto mine = reads.AroundToken(ask, 5'000);
        if (i == Players) {
          if (mine) ++wrong;
          continue;
        }
        // The player's rank is its place from the top; its neighbours the
        // players one score either side.
        const auto rank = Players - i;
        if (!mine || mine->accountId != ids[static_cast<std::size_t>(i)] || !mine->slice) {
          ++wrong;
          continue;
        }
        const auto& rows = mine->slice->rows;
        const auto& anchor = rows[mine->slice->anchor];
        // With one neighbour asked for on each side, the first and last players have only one to
        // show: 2 rows, not 3.
        const std::size_t expected = (i == 0 || i == Players - 1) ? 2 : 3;
        if (rows.size() != expected || anchor.key.accountId != ids[static_cast<std::size_t>(i)] ||
            mine->slice->anchorAbove + 1 != rank)
          ++wrong;
      }
    });
  }
  for (auto& t : askers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(reads.Asks(), 8u * 20u);
  // How asks fall into groups depends on timing, so only this bound can be checked.
  EXPECT_LE(reads.Groups(), reads.Asks());
}

// A database that cannot be reached.
class UnreachableStore final : public Store {
 public:
  std::unique_ptr<Transaction> Begin(bool) override { throw StoreError("PostgreSQL cannot be reached"); }
  const char* Engine() const override { return "unreachable"; }
};

TEST(GroupReads, AReadThatFailsFailsEveryAskOfItsGroupAndTheReadersGoOn) {
  UnreachableStore store;
  GroupReads reads(store, {.readers = 1});
  std::vector<std::thread> askers;
  std::atomic<int> failed{0};
  for (int t = 0; t < 4; ++t) {
    askers.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        try {
          reads.AroundToken({"all-time", "token", 5}, 0);
        } catch (const StoreError&) {
          ++failed;
        }
      }
    });
  }
  for (auto& t : askers) t.join();
  // Four askers times five rounds. An asker's second round is answered only if the single reader
  // outlived the first failure.
  EXPECT_EQ(failed, 20);
  // Asks whose read failed are not counted.
  EXPECT_EQ(reads.Asks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupReadsTest, ::testing::ValuesIn(TestDatabase::Engines()), SuiteName);

}  // namespace
}  // namespace dropshaft::test
