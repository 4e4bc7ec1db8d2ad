// The rules of accounts, boards, runs and achievements on a real database,
// the same cases against every engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "TestDatabase.h"
#include "server/core/Accounts.h"
#include "server/core/Achievements.h"
#include "server/core/Boards.h"
#include "server/core/Runs.h"
#include "server/core/Secrets.h"

namespace dropshaft::test {
namespace {

using namespace server;

// Fixture run once per engine: each case gets a TestDatabase and one Store opened on it.
// MakeAccount and Offer commit their own transactions, so what they write is there for a
// transaction begun afterwards. Cases use Begin(true) when they write and Begin(false) when they
// only read.
class StoreSuite : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no case meets the
    // store_ that is still null here.
    if (!db_->Available()) GTEST_SKIP() << "no PostgreSQL here: set DROPSHAFT_TEST_POSTGRES (scripts/test does)";
    store_ = db_->Open();
  }

  // An account made straight in the store, for the board cases.
  std::string MakeAccount(const std::string& name) {
    auto tx = store_->Begin(true);
    // The device id has to be fresh for each account, because the store refuses a second account
    // on a known device with StoreConflict. The name may repeat.
    AccountRecord a{Secrets::RandomToken(12), RandomDevice(), "salt", "hash", name, 0};
    tx->InsertAccount(a);
    tx->Commit();
    return a.id;
  }
  static std::string RandomDevice() { return "device-" + Secrets::RandomToken(12); }

  // Without a run id, every offer of one account carries the same "run-" id. Cases that need to
  // tell which offer won pass their own.
  void Offer(const std::string& board, std::int64_t score, std::int64_t at, const std::string& account,
             const std::string& run = "") {
    auto tx = store_->Begin(true);
    tx->OfferBoardEntry(board, {score, at, account}, run.empty() ? "run-" + account : run);
    tx->Commit();
  }

  // Declared before store_ so that it is destroyed after it: the store closes its connections
  // before the database and its folder go.
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<Store> store_;
  Accounts accounts_;
  // The id given here is a second name for the "all-time" board, which the rank case below reads
  // through both names.
  Boards boards_{"leaderboard-id"};
};

// GoogleTest allows only letters, digits and underscores in a parameter's name, so each engine
// string has to keep to these.
std::string SuiteName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

TEST_P(StoreSuite, ADeviceSignsInAgainWithItsSecretAndIsRefusedWithAnother) {
  const std::string device = RandomDevice();
  const std::string secret = Secrets::RandomToken(32);
  std::string first;
  {
    auto tx = store_->Begin(true);
    auto in = accounts_.SignInDevice(*tx, device, secret, std::string("Ann"), 1000);
    ASSERT_TRUE(in.Ok()) << in.Err().message;
    EXPECT_TRUE(in->created);
    first = in->account.id;
    // Committed before the check below, which looks the account up in a transaction of its own.
    tx->Commit();
    // Only hashes are kept.
    auto kept = store_->Begin(false)->FindAccountByDevice(device);
    ASSERT_TRUE(kept);
    // Searching the whole stored value also catches a secret kept with something added before or
    // after it.
    EXPECT_EQ(kept->secretHash.find(secret), std::string::npos);
    EXPECT_EQ(kept->secretHash.size(), 32u);
  }
  {
    auto tx = store_->Begin(true);
    auto again = accounts_.SignInDevice(*tx, device, secret, std::nullopt, 2000);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again->account.id, first);
    EXPECT_FALSE(again->created);
    // Signing in without a name leaves the stored one alone.
    EXPECT_EQ(again->account.name, "Ann");
    auto who = accounts_.Authenticate(*tx, again->token, 3000);
    ASSERT_TRUE(who.Ok());
    EXPECT_EQ(*who, first);
    // Expired tokens are unknown.
    EXPECT_EQ(accounts_.Authenticate(*tx, again->token, again->expiresAt).Err().code, ErrorCode::Unauthorized);
  }
  // The second sign-in was not committed, so this one meets just the account and secret from the
  // first block.
  auto tx = store_->Begin(true);
  auto wrong = accounts_.SignInDevice(*tx, device, Secrets::RandomToken(32), std::nullopt, 2000);
  ASSERT_FALSE(wrong.Ok());
  EXPECT_EQ(wrong.Err().code, ErrorCode::WrongSecret);
}

TEST_P(StoreSuite, EqualScoresShareARankAndTheFirstToGetThereIsListedFirst) {
  const auto a = MakeAccount("A"), b = MakeAccount("B"), c = MakeAccount("C"), d = MakeAccount("D");
  Offer("all-time", 50, 300, a);
  Offer("all-time", 80, 200, b);
  Offer("all-time", 50, 100, c);  // same score as A, earlier
  Offer("all-time", 20, 50, d);
  auto tx = store_->Begin(false);
  auto top = boards_.Top(*tx, "all-time", 10, std::nullopt);
  ASSERT_TRUE(top.Ok());
  ASSERT_EQ(top->entries.size(), 4u);
  // A rank is one more than the number of strictly higher scores. C and A at 50 have only B above
  // them and share rank 2; D has three above and gets 4, so no one is third.
  const std::vector<std::pair<std::string, std::int64_t>> expected = {{b, 1}, {c, 2}, {a, 2}, {d, 4}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(top->entries[i].row.key.accountId, expected[i].first) << i;
    EXPECT_EQ(top->entries[i].rank, expected[i].second) << i;
  }
  EXPECT_FALSE(top->next);
  // The game's leaderboard id names the same board.
  auto alias = boards_.Top(*tx, "leaderboard-id", 10, std::nullopt);
  ASSERT_TRUE(alias.Ok());
  EXPECT_EQ(alias->board, "all-time");
  EXPECT_EQ(alias->entries.size(), 4u);
  // Ends the read transaction before Offer opens one for writing; the ranks are then read in a new
  // one.
  tx.reset();
  // D improves past everyone: the ranks below move down, its old score counts no more.
  Offer("all-time", 90, 400, d);
  tx = store_->Begin(false);
  auto after = boards_.Top(*tx, "all-time", 10, std::nullopt);
  // D now has 90, so the order is 90, 80, 50, 50. C and A have two scores above them and move from
  // rank 2 to 3.
  const std::vector<std::pair<std::string, std::int64_t>> moved = {{d, 1}, {b, 2}, {c, 3}, {a, 3}};
  ASSERT_EQ(after->entries.size(), 4u);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    EXPECT_EQ(after->entries[i].row.key.accountId, moved[i].first) << i;
    EXPECT_EQ(after->entries[i].rank, moved[i].second) << i;
  }
  // All four scores are above 19. If D's replaced 20 were still counted, this would be 5.
  EXPECT_EQ(tx->CountAbove("all-time", 19), 4);
  // CountBefore goes by the full key and not by the score alone: D and B are higher, and C has the
  // same 50 but the earlier time, 100 against 300.
  EXPECT_EQ(tx->CountBefore("all-time", {50, 300, a}), 3);
}

TEST_P(StoreSuite, RanksCountTheScoresAboveAcrossTheGroupsTheCountsAreKeptIn) {
  // Scores either side of the edges of the groups of 64 the counts are kept
  // in; the count above each score is checked against counting the list.
  std::vector<std::int64_t> scores = {0, 1, 63, 63, 64, 65, 127, 128, 129, 1000, 1000, 5000};
  std::vector<std::string> accounts;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    accounts.push_back(MakeAccount("P" + std::to_string(i)));
    Offer("all-time", scores[i], 100 + static_cast<std::int64_t>(i), accounts.back());
  }
  // Takes scores by reference, so the second call compares against the list as changed by the
  // improvements.
  const auto check = [&](const char* when) {
    auto tx = store_->Begin(false);
    // The probes fall on and beside the edges at 64 and 128, and outside the list at both ends.
    // Above 62 there are ten scores and above 63 eight, since the two 63s drop out; above -1 there
    // are all twelve, above 6000 none.
    for (std::int64_t probe : {-1, 0, 1, 62, 63, 64, 65, 126, 127, 128, 129, 999, 1000, 4999, 5000, 6000}) {
      const auto above = std::count_if(scores.begin(), scores.end(), [&](std::int64_t s) { return s > probe; });
      EXPECT_EQ(tx->CountAbove("all-time", probe), above) << when << ": above " << probe;
    }
  };
  check("as offered");
  // Improvements that leave their group, and one that stays in it.
  const std::vector<std::pair<std::size_t, std::int64_t>> improvements = {{2, 64}, {0, 130}, {6, 126}, {4, 127}};
  for (const auto& [index, score] : improvements) {
    Offer("all-time", score, 900, accounts[index]);
    // Taking the larger value follows the board's own rule. Index 6 offers 126 against its 127, so
    // both list and board must stay at 127, while index 4 goes from 64 to 127 inside one group and
    // index 2 from 63 to 64 crosses an edge.
    scores[index] = std::max(scores[index], score);
  }
  check("after improvements");
}

TEST_P(StoreSuite, ABoardKeepsEachAccountsBestAndAnEqualScoreKeepsTheOlderEntry) {
  const auto a = MakeAccount("A");
  Offer("all-time", 30, 100, a, "r1");
  Offer("all-time", 20, 200, a, "r2");  // lower: ignored
  Offer("all-time", 30, 300, a, "r3");  // equal: the older stays
  auto tx = store_->Begin(false);
  auto entry = tx->BoardEntry("all-time", a);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->runId, "r1");
  tx.reset();
  Offer("all-time", 31, 400, a, "r4");
  entry = store_->Begin(false)->BoardEntry("all-time", a);
  // One point more is enough to replace the entry, and the run id changes together with the score.
  EXPECT_EQ(entry->runId, "r4");
  EXPECT_EQ(entry->key.score, 31);
}

TEST_P(StoreSuite, ARenamedPlayerIsShownByItsNewNameOnEveryBoardAndInEveryRead) {
  const auto a = MakeAccount("A");
  const auto b = MakeAccount("B");
  Offer("all-time", 30, 100, a);
  Offer("all-time", 20, 100, b);
  Offer("daily-2026-12-25", 5, 100, a);
  // Renames racing with entries written on new boards: whichever comes
  // first, every entry ends with the last name.
  std::thread renames([&] {
    for (int k = 0; k < 10; ++k) {
      // Each rename is a transaction of its own, so offers from the other thread can fall between
      // any two of them.
      auto tx = store_->Begin(true);
      tx->SetAccountName(a, "Name " + std::to_string(k));
      tx->Commit();
    }
  });
  // A new board each time makes every offer insert an entry instead of improving one. An insert
  // that took the name just before a rename committed would be left with an old name, which the
  // checks below would show.
  for (int k = 0; k < 10; ++k) Offer("weekly-2026-W" + std::to_string(10 + k), k, 100, a);
  // After the join "Name 9" is certainly the last name committed, so the checks have one right
  // answer whatever the interleaving was.
  renames.join();
  // This improves an entry that exists already, the other way a name could be written to a board.
  Offer("all-time", 40, 200, a);  // a better run after the renames
  {
    auto tx = store_->Begin(true);
    tx->InsertToken({"token of a", a, 2000});
    tx->Commit();
  }
  auto tx = store_->Begin(false);
  std::vector<std::string> boards = {"all-time", "daily-2026-12-25"};
  for (int k = 0; k < 10; ++k) boards.push_back("weekly-2026-W" + std::to_string(10 + k));
  // The same name has to come out of each way of reading: the single entry, the first page, the
  // neighbours of a token's holder and the page after a key.
  for (const auto& board : boards) {
    ASSERT_TRUE(tx->BoardEntry(board, a)) << board;
    EXPECT_EQ(tx->BoardEntry(board, a)->name, "Name 9") << board;
    for (const auto& row : tx->BoardPage(board, std::nullopt, 10).rows)
      EXPECT_EQ(row.name, row.key.accountId == a ? "Name 9" : "B") << board;
  }
  const auto around = tx->BoardAroundTokens({{"all-time", "token of a", 5}}, 1000);
  // Two levels are checked: the answer is there when the token is good, and its slice when the
  // holder has an entry on the board.
  ASSERT_TRUE(around[0] && around[0]->slice);
  ASSERT_EQ(around[0]->slice->rows.size(), 2u);
  EXPECT_EQ(around[0]->slice->rows[0].name, "Name 9");
  EXPECT_EQ(around[0]->slice->rows[1].name, "B");
  // The page starts after the given key, which is A's own entry, so only B is left.
  const auto after = tx->BoardPage("all-time", BoardKey{40, 200, a}, 10).rows;
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].name, "B");
}

TEST_P(StoreSuite, CursorPagesWalkTheWholeBoardOnceWithRanksAcrossPages) {
  // 57 accounts, scores with ties every third entry, pages of 10.
  std::vector<std::string> ids;
  for (int i = 0; i < 57; ++i) {
    ids.push_back(MakeAccount("P" + std::to_string(i)));
    // Whole division gives three accounts in a row the same score: 0 to 2 get 1000, 3 to 5 get
    // 990, and the last three 820. The time rises with i, so the order of ids is also the order of
    // the board.
    Offer("weekly-2026-W52", 1000 - (i / 3) * 10, i, ids.back());
  }
  std::vector<BoardEntryView> all;
  std::optional<std::string> cursor;
  int pages = 0;
  do {
    // Each page is read in its own transaction, so the cursor alone carries the position from one
    // page to the next.
    auto tx = store_->Begin(false);
    auto page = boards_.Top(*tx, "weekly-2026-W52", 10, cursor);
    ASSERT_TRUE(page.Ok()) << page.Err().message;
    for (auto& e : page->entries) all.push_back(e);
    cursor = page->next;
    // 57 entries need six pages of 10. The bound ends the test if the cursor never runs out.
    ASSERT_LT(++pages, 10);
  } while (cursor);
  ASSERT_EQ(all.size(), 57u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].row.key.accountId, ids[i]) << i;
    // The first index of the tie plus one. Indexes 9, 10 and 11 all give 3 * 3 + 1 = 10, although
    // 9 closes the first page and 10 opens the second, so a page must not start its ranks from its
    // own first row.
    EXPECT_EQ(all[i].rank, static_cast<std::int64_t>(i / 3 * 3 + 1)) << i;
  }
  auto tx = store_->Begin(false);
  // A cursor that can't be read is refused, not taken as the start of the board; so is a limit of
  // 101.
  EXPECT_EQ(boards_.Top(*tx, "weekly-2026-W52", 10, std::string("not a cursor!")).Err().code, ErrorCode::BadRequest);
  EXPECT_EQ(boards_.Top(*tx, "weekly-2026-W52", 101, std::nullopt).Err().code, ErrorCode::BadRequest);
}

TEST_P(StoreSuite, AroundMeShowsThePlayersNeighboursWithTheirRanks) {
  std::vector<std::string> ids;
  for (int i = 0; i < 9; ++i) {
    ids.push_back(MakeAccount("P" + std::to_string(i)));
    Offer("daily-2026-12-25", 100 - i * 10, i, ids.back());
  }
  const auto stranger = MakeAccount("S");
  auto tx = store_->Begin(false);
  // Indexes into ids: the player asked for, how many neighbours on each side, and the first and
  // last player expected, both included.
  struct Case {
    int me;
    int count;
    int first;
    int last;
  };
  // Player 4 with two neighbours gets 2 to 6. At either end the missing side is cut off and not
  // made up on the other: player 0 with three gets 0 to 3, player 8 gets 5 to 8. A count of 50
  // gives the whole board.
  for (const Case c : {Case{4, 2, 2, 6}, Case{0, 3, 0, 3}, Case{8, 3, 5, 8}, Case{4, 50, 0, 8}}) {
    auto view = boards_.AroundMe(*tx, "daily-2026-12-25", ids[static_cast<std::size_t>(c.me)], c.count);
    ASSERT_TRUE(view.Ok());
    ASSERT_EQ(view->entries.size(), static_cast<std::size_t>(c.last - c.first + 1)) << c.me;
    for (std::size_t k = 0; k < view->entries.size(); ++k) {
      EXPECT_EQ(view->entries[k].row.key.accountId, ids[static_cast<std::size_t>(c.first) + k]);
      // The scores are all different here, so the rank is simply the index plus one.
      EXPECT_EQ(view->entries[k].rank, c.first + static_cast<std::int64_t>(k) + 1);
    }
  }
  // A player without an entry is no error: the answer is Ok with an empty list.
  auto none = boards_.AroundMe(*tx, "daily-2026-12-25", stranger, 3);
  ASSERT_TRUE(none.Ok());
  EXPECT_TRUE(none->entries.empty());
}

TEST_P(StoreSuite, AroundTokensHoldersIsAroundTheirAccountsAndNothingForATokenUnknownOrExpired) {
  const auto a = MakeAccount("A");
  const auto b = MakeAccount("B");
  const auto c = MakeAccount("C");
  Offer("all-time", 10, 1, a);
  Offer("all-time", 20, 1, c);
  Offer("daily-2026-12-25", 5, 1, c);
  {
    auto tx = store_->Begin(true);
    tx->InsertToken({"token of a", a, 2000});
    tx->InsertToken({"token of b", b, 2000});
    tx->InsertToken({"token of c", c, 3000});
    tx->InsertToken({"old token of c", c, 1500});
    tx->Commit();
  }
  // Every ask of a group answered apart: boards, counts, and a holder with
  // no entry, an expired token and an unknown one among them.
  const std::vector<AroundAsk> asks = {{"all-time", "token of a", 5},      {"all-time", "token of b", 5},
                                       {"all-time", "old token of c", 5},  {"all-time", "token of d", 5},
                                       {"daily-2026-12-25", "token of c", 1}, {"all-time", "token of c", 1},
                                       {"daily-2026-12-25", "token of a", 3}};
  auto tx = store_->Begin(false);
  // At 1999 the tokens that expire at 2000 and 3000 are good, and the one that expires at 1500 is
  // not.
  const auto answers = tx->BoardAroundTokens(asks, 1999);
  ASSERT_EQ(answers.size(), asks.size());
  // A holder with empty rows means the token is good but the account has no entry on that board,
  // which must stay distinct from a refused token.
  struct Want {
    std::optional<std::string> holder;  // nothing: the token is refused
    std::vector<std::string> rows;
    std::vector<std::int64_t> ranks;
  };
  // In the order of asks. C has 20 and A has 10 on "all-time", so both asks that reach them list C
  // at 1 and A at 2; A has no entry on the daily board and gets an empty answer.
  const std::vector<Want> wants = {{a, {c, a}, {1, 2}}, {b, {}, {}},    {std::nullopt, {}, {}}, {std::nullopt, {}, {}},
                                   {c, {c}, {1}},       {c, {c, a}, {1, 2}}, {a, {}, {}}};
  for (std::size_t i = 0; i < asks.size(); ++i) {
    ASSERT_EQ(answers[i].has_value(), wants[i].holder.has_value()) << i;
    if (!answers[i]) continue;
    EXPECT_EQ(answers[i]->accountId, *wants[i].holder) << i;
    // AroundView also takes the empty slice of a holder without an entry, and makes a view with no
    // entries of it.
    const auto view = Boards::AroundView(asks[i].board, answers[i]->slice);
    ASSERT_EQ(view.entries.size(), wants[i].rows.size()) << i;
    for (std::size_t k = 0; k < view.entries.size(); ++k) {
      EXPECT_EQ(view.entries[k].row.key.accountId, wants[i].rows[k]) << i;
      EXPECT_EQ(view.entries[k].rank, wants[i].ranks[k]) << i;
    }
  }
  // One ask alone reads as it does in a group.
  auto alone = tx->BoardAroundToken("all-time", "token of a", 1999, 5);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->accountId, a);
  ASSERT_TRUE(alone->slice);
  EXPECT_EQ(alone->slice->rows.size(), 2u);
  // The same token and ask one tick later, at its expiry time, gets no answer.
  EXPECT_FALSE(tx->BoardAroundToken("all-time", "token of a", 2000, 5));
}

TEST_P(StoreSuite, AroundMeAndPagesRankTiesAsCountingTheBoardDoes) {
  // Ties of one, two and five, scores either side of the groups of 64 the
  // counts are kept in: each player's neighbours and every rank shown are
  // checked against the board sorted and counted here.
  const std::vector<std::int64_t> scores = {700, 130, 130, 128, 127, 64, 64, 64, 64, 64, 63, 5, 5, 0};
  struct Entry {
    std::int64_t score;
    std::int64_t at;
    std::string id;
  };
  std::vector<Entry> board;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    // Later offers get earlier times, so the order among a tie is not the
    // order offered; pairs share a time, so the account decides among them.
    board.push_back({scores[i], 1000 - static_cast<std::int64_t>(i / 2), MakeAccount("P" + std::to_string(i))});
    // Two offers share each time: the 130s at indexes 1 and 2 get 1000 and 999, so the later one
    // is listed first. The 64s at 6 and 7 share 997, and 8 and 9 share 996.
    Offer("all-time", board.back().score, board.back().at, board.back().id);
  }
  {
    auto tx = store_->Begin(true);
    for (const Entry& e : board) tx->InsertToken({"token of " + e.id, e.id, 5000});
    tx->Commit();
  }
  // Higher score first, then earlier time, then smaller account id. std::string compares ids byte
  // by byte, so an engine that sorted them by a language's collation could disagree with this
  // order.
  std::sort(board.begin(), board.end(), [](const Entry& a, const Entry& b) {
    return a.score != b.score ? a.score > b.score : a.at != b.at ? a.at < b.at : a.id < b.id;
  });
  // The five 64s have five scores above them and all rank 6; the 63 after them ranks 11, the two
  // 5s 12 and the 0 14.
  const auto rankOf = [&](std::int64_t score) {
    return 1 + std::count_if(board.begin(), board.end(), [&](const Entry& e) { return e.score > score; });
  };
  auto tx = store_->Begin(false);
  // Every player and count by the account, and by the session tokens, all
  // of them in one group.
  std::vector<AroundAsk> asks;
  // Three asks for each entry in board order, 42 in all. The lookup below depends on this order
  // and on the counts being 1, 2 and 4.
  for (const Entry& e : board)
    for (int count : {1, 2, 4}) asks.push_back({"all-time", "token of " + e.id, count});
  const auto held = tx->BoardAroundTokens(asks, 4000);
  ASSERT_EQ(held.size(), asks.size());
  for (std::size_t me = 0; me < board.size(); ++me) {
    for (int count : {1, 2, 4}) {
      // Player 4 with a count of 4 is ask 4 * 3 + 2 = 14.
      const auto& mine = held[me * 3 + (count == 1 ? 0 : count == 2 ? 1 : 2)];
      ASSERT_TRUE(mine);
      EXPECT_EQ(mine->accountId, board[me].id);
      // Both ways to the neighbours go through the same checks. Result wraps the view made from
      // the slice so that both elements of the list have one type.
      for (const auto& view :
           {boards_.AroundMe(*tx, "all-time", board[me].id, count), Result(Boards::AroundView("all-time", mine->slice))}) {
        ASSERT_TRUE(view.Ok());
        // The indexes are unsigned, so player 1 with a count of 2 would wrap to a huge number
        // without this test; it starts at 0 instead.
        const std::size_t first = me >= static_cast<std::size_t>(count) ? me - static_cast<std::size_t>(count) : 0;
        const std::size_t last = std::min(board.size() - 1, me + static_cast<std::size_t>(count));
        ASSERT_EQ(view->entries.size(), last - first + 1) << "player " << me << ", count " << count;
        for (std::size_t k = 0; k < view->entries.size(); ++k) {
          const Entry& want = board[first + k];
          EXPECT_EQ(view->entries[k].row.key.accountId, want.id) << "player " << me << ", count " << count << ", row " << k;
          EXPECT_EQ(view->entries[k].rank, rankOf(want.score)) << "player " << me << ", count " << count << ", row " << k;
        }
      }
    }
  }
  // Pages of three from every cursor: a page that starts inside a tie, or
  // right after one, ranks as the board does.
  std::optional<std::string> cursor;
  std::size_t at = 0;
  do {
    // The 14 entries come as pages starting at 0, 3, 6, 9 and 12. Index 3 comes right after the
    // tie at 130, 6 and 9 lie inside the five 64s, and 12 is the second of the 5s.
    auto page = boards_.Top(*tx, "all-time", 3, cursor);
    ASSERT_TRUE(page.Ok());
    for (const auto& e : page->entries) {
      // Stops before board[at] is read past the end, should the pages repeat entries.
      ASSERT_LT(at, board.size());
      EXPECT_EQ(e.row.key.accountId, board[at].id) << at;
      EXPECT_EQ(e.rank, rankOf(board[at].score)) << at;
      ++at;
    }
    cursor = page->next;
  } while (cursor);
  // Together with the check of each row, this shows that no entry was left out at the end.
  EXPECT_EQ(at, board.size());
}

TEST_P(StoreSuite, IncrementsCountOnceUnderRetriedRequestIds) {
  const auto a = MakeAccount("A");
  Achievements achievements({{"inc", "Inc", "how", 5}, {"one", "One", "how", 0}});
  // Commits each call, so a repeated request id meets one stored by an earlier transaction, as a
  // real retry would.
  auto step = [&](const char* request, int steps) {
    auto tx = store_->Begin(true);
    auto v = achievements.Increment(*tx, a, "inc", steps, std::string(request));
    tx->Commit();
    return v.Value().progress;
  };
  EXPECT_EQ(step("r1", 2), 2);
  EXPECT_EQ(step("r1", 2), 2);  // a retry
  EXPECT_EQ(step("r2", 1), 3);
  // 3 + 9 would be 12; the progress stops at the five steps, which also unlocks it in the list
  // below.
  EXPECT_EQ(step("r3", 9), 5);  // capped at the steps
  auto tx = store_->Begin(true);
  auto list = achievements.List(*tx, a);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].unlocked);
  EXPECT_FALSE(list[1].unlocked);
  // "one" is defined with 0 steps and can only be unlocked outright; an increment is refused
  // before it counts anything.
  EXPECT_EQ(achievements.Increment(*tx, a, "one", 1, std::string("r4")).Err().code, ErrorCode::NotIncremental);
  EXPECT_EQ(achievements.Increment(*tx, a, "nope", 1, std::string("r5")).Err().code, ErrorCode::NotFound);
  auto unlocked = achievements.Unlock(*tx, a, "one", std::nullopt);
  ASSERT_TRUE(unlocked.Ok());
  EXPECT_TRUE(unlocked->unlocked);
  // Unlocking what is already unlocked succeeds again and leaves it unlocked.
  EXPECT_TRUE(achievements.Unlock(*tx, a, "one", std::nullopt)->unlocked);
}

TEST_P(StoreSuite, ARunOfKnownContentIsNotWrittenAgainAndTheFirstIsNamed) {
  const auto a = MakeAccount("A");
  const auto run = [&](const char* id, const char* hash) {
    RunRecord r;
    r.id = id;
    r.accountId = a;
    r.contentHash = hash;
    r.week = "weekly-2026-W52";
    return r;
  };
  {
    auto tx = store_->Begin(true);
    // InsertRunOnce returns nothing when it wrote the run, and the id of the run already holding
    // that content when it did not.
    EXPECT_EQ(tx->InsertRunOnce(run("first", "hash-a"), "{\"a\":1}"), std::nullopt);
    // Written earlier in the same transaction.
    EXPECT_EQ(tx->InsertRunOnce(run("again", "hash-a"), "{\"a\":2}"), "first");
    tx->Commit();
  }
  auto tx = store_->Begin(true);
  // Committed before.
  EXPECT_EQ(tx->InsertRunOnce(run("later", "hash-a"), "{\"a\":3}"), "first");
  EXPECT_EQ(tx->InsertRunOnce(run("other", "hash-b"), "{\"b\":1}"), std::nullopt);
  EXPECT_FALSE(tx->FindRun("again"));
  EXPECT_FALSE(tx->FindRun("later"));
  // The replay is still the first one's text, so the refused runs did not overwrite it with
  // theirs.
  EXPECT_EQ(tx->FindReplay("first"), "{\"a\":1}");
  EXPECT_TRUE(tx->FindRun("other"));
  // Another run under a known id is still a conflict, not a run seen before.
  EXPECT_THROW(tx->InsertRunOnce(run("first", "hash-c"), "{}"), StoreConflict);
}

TEST_P(StoreSuite, PendingRunsAreClaimedOnceAndAgainWhenTheLeaseRunsOut) {
  const auto a = MakeAccount("A");
  {
    auto tx = store_->Begin(true);
    for (int i = 0; i < 3; ++i) {
      RunRecord r;
      r.id = "run" + std::to_string(i);
      r.accountId = a;
      r.contentHash = "hash" + std::to_string(i);
      r.week = "weekly-2026-W52";
      // run0 gets the earliest time, and it is the one handed out first when the leases have run
      // out.
      r.submittedAt = i;
      tx->InsertRun(r, "{}");
    }
    tx->Commit();
  }
  // Claimers at the same time get different runs.
  std::vector<std::string> claimed(3);
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&, i] {
      auto tx = store_->Begin(true);
      // Claims at time 1000 with a lease until 2000.
      auto c = tx->ClaimPending(1000, 2000);
      tx->Commit();
      // Each thread writes only its own slot, so no lock is needed. A thread that got no run
      // leaves its slot empty, and the comparison below fails.
      if (c) claimed[static_cast<std::size_t>(i)] = c->id;
    });
  for (auto& t : threads) t.join();
  // Which thread gets which run is not fixed, so only the set of the three ids is compared.
  std::sort(claimed.begin(), claimed.end());
  EXPECT_EQ(claimed, (std::vector<std::string>{"run0", "run1", "run2"}));
  {
    auto tx = store_->Begin(true);
    EXPECT_FALSE(tx->ClaimPending(1500, 2500));  // all held
    auto again = tx->ClaimPending(2001, 3000);   // the first lease ran out
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, "run0");
    // The claim by a thread was the first attempt, this one is the second.
    EXPECT_EQ(again->attempts, 2);
    tx->Commit();
  }
  // A verdict takes it out of the queue and onto its boards.
  Runs runs({"0.1.0"});
  {
    auto tx = store_->Begin(true);
    // The accepted score goes to "all-time" and to the board in the run's week field, both checked
    // below.
    runs.Finish(*tx, "run0", {Verdict::Outcome::Verified, 42, {}}, 5000);
    runs.Finish(*tx, "run1", {Verdict::Outcome::Rejected, 0, "no"}, 5000);
    tx->Commit();
  }
  auto tx = store_->Begin(false);
  // Only run2 is left. Its claim did not take it off the count; a verdict does.
  EXPECT_EQ(tx->CountPending(), 1);
  EXPECT_EQ(tx->FindRun("run0")->status, RunStatus::Verified);
  EXPECT_EQ(tx->FindRun("run0")->board, "all-time");
  EXPECT_EQ(tx->BoardEntry("all-time", a)->key.score, 42);
  EXPECT_EQ(tx->BoardEntry("weekly-2026-W52", a)->key.score, 42);
  EXPECT_EQ(tx->FindRun("run1")->reason, "no");
}

TEST_P(StoreSuite, AReopenedDatabaseKeepsItsRowsAndAppliesNoStepTwice) {
  const auto a = MakeAccount("Kept");
  // The first store is closed before the database is opened again, so the account can only come
  // from what was stored.
  store_.reset();
  store_ = db_->Open();
  auto account = store_->Begin(false)->FindAccount(a);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->name, "Kept");
}

TEST_P(StoreSuite, AFailedTransactionLeavesNothingBehind) {
  const auto a = MakeAccount("A");
  {
    auto tx = store_->Begin(true);
    tx->SetAccountName(a, "Changed");
    // Destroyed without Commit: rolled back.
  }
  EXPECT_EQ(store_->Begin(false)->FindAccount(a)->name, "A");
  auto tx = store_->Begin(true);
  // The twin has a new account id and shares only the device id, so the conflict comes from the
  // device. The lookup opens a read transaction while tx is open for writing, which the store has
  // to allow.
  AccountRecord twin{Secrets::RandomToken(12), store_->Begin(false)->FindAccount(a)->deviceId, "s", "h", "Twin", 0};
  EXPECT_THROW(tx->InsertAccount(twin), StoreConflict);
}

// Each case runs once for each engine, with the engine at the end of its name, as in
// Engines/StoreSuite.AFailedTransactionLeavesNothingBehind/sqlite.
INSTANTIATE_TEST_SUITE_P(Engines, StoreSuite, ::testing::ValuesIn(TestDatabase::Engines()), SuiteName);

}  // namespace
}  // namespace dropshaft::test
