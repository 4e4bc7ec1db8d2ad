#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Records.h"

namespace server {

// The database could not do what was asked: it cannot be reached, it is
// shutting down, or a statement failed. The request that hit it is answered
// 503 and nothing of it is kept (its transaction is rolled back). Thrown
// only inside the store and caught where a route or a worker began its
// transaction.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A uniqueness rule held: the row that was to be inserted exists.
class StoreConflict : public StoreError {
 public:
  using StoreError::StoreError;
};

// One transaction: everything a request reads and writes. Nothing is kept
// unless Commit() returns; a transaction destroyed before that rolls back.
// Used by one thread at a time.
class Transaction {
 public:
  virtual ~Transaction() = default;
  virtual void Commit() = 0;
  // One part of a transaction that can be undone alone (SQL's savepoint;
  // one at a time): after BeginPart(), UndoPart() takes back everything
  // written since and KeepPart() keeps it for the commit. A failed
  // statement inside a part leaves the transaction usable once the part is
  // undone; any StoreError but a StoreConflict may have ended the whole
  // transaction.
  virtual void BeginPart() = 0;
  virtual void KeepPart() = 0;
  virtual void UndoPart() = 0;

  // Accounts and sessions.
  virtual std::optional<AccountRecord> FindAccountByDevice(std::string_view deviceId) = 0;
  virtual std::optional<AccountRecord> FindAccount(std::string_view accountId) = 0;
  virtual void InsertAccount(const AccountRecord& account) = 0;  // StoreConflict on a known device
  virtual void SetAccountName(std::string_view accountId, std::string_view name) = 0;
  virtual void InsertToken(const TokenRecord& token) = 0;
  // The account of an unexpired token, by the token's hash.
  virtual std::optional<std::string> FindTokenAccount(std::string_view tokenHash, std::int64_t now) = 0;
  virtual void DeleteExpiredTokens(std::int64_t now) = 0;

  // Runs.
  virtual std::optional<std::string> FindRunByHash(std::string_view contentHash) = 0;
  virtual void InsertRun(const RunRecord& run, std::string_view replay) = 0;  // StoreConflict on a known hash
  // Inserts the run unless one of the same content hash is kept (committed,
  // or written earlier in this transaction): then nothing is written and
  // that run's id is given. One statement when the run is new.
  virtual std::optional<std::string> InsertRunOnce(const RunRecord& run, std::string_view replay) = 0;
  virtual std::optional<RunRecord> FindRun(std::string_view runId) = 0;
  virtual std::optional<std::string> FindReplay(std::string_view runId) = 0;
  virtual std::int64_t CountPending() = 0;
  // Hands the oldest pending run that nobody holds (or whose holder's
  // lease ran out) to the caller until `leaseUntil`; other transactions
  // that claim at the same time skip it.
  virtual std::optional<ClaimedRun> ClaimPending(std::int64_t now, std::int64_t leaseUntil) = 0;
  // Gives a claimed run back unverified (the verifier failed), to be
  // claimed again from `retryAt` on.
  virtual void ReleaseClaim(std::string_view runId, std::int64_t retryAt) = 0;
  virtual void FinishRun(std::string_view runId, RunStatus status, std::optional<int> score,
                         std::optional<std::string> reason, std::optional<std::string> board,
                         std::int64_t now) = 0;

  // Boards: one best entry per account and board.
  // Puts the run on the board when the account has no entry there or a
  // lower score; an equal score keeps the older entry.
  virtual void OfferBoardEntry(std::string_view board, const BoardKey& key, std::string_view runId) = 0;
  // Up to `limit` rows in board order, after `after` when given; the anchor
  // is the first row.
  virtual BoardSlice BoardPage(std::string_view board, const std::optional<BoardKey>& after, int limit) = 0;
  // The account's entry with up to `count` rows before it and after it in
  // board order, the entry the anchor; nothing when it has none there. One
  // statement: the entry, the seeks either side and the counts.
  virtual std::optional<BoardSlice> BoardAround(std::string_view board, std::string_view accountId, int count) = 0;
  // BoardAround for the holder of an unexpired session token, by the
  // token's hash, found in the same read (PostgreSQL: the same statement,
  // one round trip); nothing when the token is unknown or has expired.
  virtual std::optional<PlayerAround> BoardAroundToken(std::string_view board, std::string_view tokenHash,
                                                       std::int64_t now, int count) {
    auto account = FindTokenAccount(tokenHash, now);
    if (!account) return std::nullopt;
    auto slice = BoardAround(board, *account, count);
    return PlayerAround{std::move(*account), std::move(slice)};
  }
  // BoardAroundToken for many at once, all at the moment `now`: the answers
  // in the asks' order. One statement on PostgreSQL, however many they are.
  virtual std::vector<std::optional<PlayerAround>> BoardAroundTokens(const std::vector<AroundAsk>& asks,
                                                                     std::int64_t now) {
    std::vector<std::optional<PlayerAround>> answers;
    answers.reserve(asks.size());
    for (const AroundAsk& ask : asks) answers.push_back(BoardAroundToken(ask.board, ask.tokenHash, now, ask.count));
    return answers;
  }
  virtual std::optional<BoardRow> BoardEntry(std::string_view board, std::string_view accountId) = 0;
  // How many entries score more than `score`.
  virtual std::int64_t CountAbove(std::string_view board, std::int64_t score) = 0;
  // How many entries come before `key` in board order.
  virtual std::int64_t CountBefore(std::string_view board, const BoardKey& key) = 0;

  // Achievements.
  virtual std::vector<AchievementProgress> Achievements(std::string_view accountId) = 0;
  virtual std::optional<AchievementProgress> Achievement(std::string_view accountId,
                                                         std::string_view achievementId) = 0;
  virtual void SaveAchievement(std::string_view accountId, const AchievementProgress& progress) = 0;
  // Records a request id; false when this account used it before.
  virtual bool RememberRequest(std::string_view accountId, std::string_view requestId) = 0;
};

// A database: SQLite or PostgreSQL. Safe to use from many threads; each
// transaction holds one connection of the store's own pool.
class Store {
 public:
  virtual ~Store() = default;
  // `write`: the transaction will write (SQLite takes its write lock at once,
  // so two writers never deadlock half-way).
  virtual std::unique_ptr<Transaction> Begin(bool write) = 0;
  // The engine's name for logs and metrics: "sqlite" or "postgresql".
  virtual const char* Engine() const = 0;
  // A database inside this process (SQLite): its reads wait on no peer, only
  // on this machine's memory and disk.
  virtual bool Embedded() const { return false; }
};

// Opens `--data DIR` (SQLite, DIR/dropshaft.db) or a postgresql:// address,
// applying the numbered migrations it has not seen. Throws StoreError with
// a sentence naming what failed (never a password).
std::unique_ptr<Store> OpenSqliteStore(const std::string& folder, int connections);
std::unique_ptr<Store> OpenPostgresStore(const std::string& address, int connections);

}  // namespace server
