/*
 * Keeps accounts, tokens, runs, boards and achievements in one SQLite file. Opening the store
 * brings the schema up to date on a first connection, then fills a pool with the rest. Begin takes
 * a connection out of the pool for one transaction, whose methods bind values to cached
 * statements, step through them and copy the rows into records. The connection goes back when the
 * transaction is destroyed, after a rollback unless Commit succeeded. Board entries are also
 * counted by score and by group of 64 scores; OfferBoardEntry keeps those counts in step, so that
 * ranks need no scan of the whole board.
 */
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "server/store/ConnectionPool.h"
#include "server/store/Migrations.h"
#include "server/store/Store.h"

namespace server {
namespace {

// One prepared statement, reset for its next use when this goes.
class Statement {
 public:
  // Borrows both handles; the Connection owns the statement and finalizes it. Two live objects for
  // the same SQL on one connection would share one statement and reset each other, so the first
  // must be gone before the same SQL is prepared again.
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, result columns from 0. SQLITE_TRANSIENT has SQLite copy the bytes
  // during the call, so the view may die before Step.
  Statement& Text(int i, std::string_view v) {
    Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // SQLite never finds a BLOB equal to a TEXT value, so a hash written with Blob must also be
  // searched with Blob, or the lookup finds nothing.
  Statement& Blob(int i, std::string_view v) {
    Check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Int(int i, std::int64_t v) {
    Check(sqlite3_bind_int64(stmt_, i, v));
    return *this;
  }
  Statement& OptText(int i, const std::optional<std::string>& v) {
    if (v) return Text(i, *v);
    Check(sqlite3_bind_null(stmt_, i));
    return *this;
  }
  Statement& OptInt(int i, std::optional<int> v) {
    if (v) return Int(i, *v);
    Check(sqlite3_bind_null(stmt_, i));
    return *this;
  }

  // A row was read (true) or the statement is done (false).
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Only a broken unique or primary key rule becomes a StoreConflict; other constraints, such as
    // a foreign key, throw a plain StoreError.
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE ||
        sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_PRIMARYKEY)
      throw StoreConflict(sqlite3_errmsg(db_));
    throw StoreError(fmt::format("SQLite: {}", sqlite3_errmsg(db_)));
  }
  void Run() {
    while (Step()) {
    }
  }

  std::int64_t IntAt(int c) const { return sqlite3_column_int64(stmt_, c); }
  bool NullAt(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  // Reads TEXT and BLOB alike, with the length from SQLite, so zero bytes inside a hash survive.
  // NULL and a value of no bytes both give an empty string; OptTextAt asks NullAt first to tell
  // them apart.
  std::string TextAt(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, c));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
  }
  std::optional<std::string> OptTextAt(int c) const {
    if (NullAt(c)) return std::nullopt;
    return TextAt(c);
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw StoreError(fmt::format("SQLite: {}", sqlite3_errmsg(db_)));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// One open database file with its statements, prepared once.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    // NOMUTEX leaves out SQLite's lock around the connection. That needs one thread at a time,
    // which holds because a transaction owns its connection from Take to Give.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open can still leave a handle, and the destructor won't run when the constructor
      // throws, so it is closed here. The message belongs to the handle and is copied first.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError(fmt::format("SQLite cannot open {}: {}", path, why));
    }
    // Writers wait for each other rather than fail; WAL lets readers go on
    // while one writes. FULL: a commit is on the disk before it returns, so
    // an acknowledged run survives a crash of the machine, not only of the
    // process.
    // mmap: reads of the database file come straight from the kernel's
    // page cache instead of a copy into each connection's own, which on a
    // board of a million entries was most of a board read's cost (the WAL
    // is still read with pread; writes go through it as before).
    sqlite3_busy_timeout(db_, 10000);
    // The file remembers its journal mode, but the other settings last only as long as the
    // connection, so each one sets them. The timeout comes first because the switch to WAL may
    // itself meet a lock.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA mmap_size=1073741824;");
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string why = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreError(fmt::format("SQLite: {}", why));
    }
  }

  // Looks the statement up by the address of `sql`, not by its text. The pointer must stay valid,
  // with the same text, as long as the connection lives: a literal, or a static string as in the
  // board queries. A temporary's address could be reused for other SQL and fetch the wrong
  // statement.
  Statement Prepare(const char* sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        throw StoreError(fmt::format("SQLite: {}", sqlite3_errmsg(db_)));
      it = statements_.emplace(sql, stmt).first;
    }
    return Statement(db_, it->second);
  }

  sqlite3* Handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the literal's address: one per call site
};

// SQL for a board row's count of entries at its score, and for the count
// of entries above a score (the groups of 64 scores above its group, then
// the scores above it in its own group), over the board ?1.
std::string Tied(std::string_view score) {
  return fmt::format("(SELECT t.entries FROM board_scores t WHERE t.board = ?1 AND t.score = {})", score);
}
std::string Above(std::string_view score) {
  // For score 130 the group is 130 >> 6 = 2, which holds 128 to 191. The first sum adds the groups
  // from 3 up, the second the scores 131 to 191, since (2 + 1) << 6 is 192. A sum over no rows is
  // NULL, hence the coalesce.
  return fmt::format(
      "((SELECT coalesce(sum(entries), 0) FROM board_score_groups WHERE board = ?1 AND score_group > {0} >> 6) "
      "+ (SELECT coalesce(sum(entries), 0) FROM board_scores WHERE board = ?1 AND score > {0} "
      "AND score < (({0} >> 6) + 1) << 6))",
      score);
}

// The board's rows with their names.
std::string RowsFrom() { return "FROM board_entries b JOIN accounts a ON a.id = b.account_id"; }

// score, at, account_id, name, run_id, tied
BoardRow ReadBoardRow(const Statement& s) {
  // Each board query must select these six columns first and in this order; a count above, where
  // one is read, follows as column 6.
  return BoardRow{{s.IntAt(0), s.IntAt(1), s.TextAt(2)}, s.TextAt(3), s.TextAt(4), s.IntAt(5)};
}

RunStatus StatusFrom(const std::string& text) {
  if (text == "verified") return RunStatus::Verified;
  if (text == "rejected") return RunStatus::Rejected;
  return RunStatus::Pending;
}

class SqliteTransaction final : public Transaction {
 public:
  SqliteTransaction(ConnectionPool<Connection>& pool, bool write) : pool_(pool), c_(pool.Take()) {
    try {
      // Prepared once per connection, as every statement: parsing BEGIN and
      // COMMIT anew was a tenth of a board read's instructions.
      c_->Prepare(write ? "BEGIN IMMEDIATE" : "BEGIN").Run();
    } catch (...) {
      // When BEGIN fails the destructor won't run, as the object was never finished, so the
      // connection is handed back here.
      pool_.Give(std::move(c_));
      throw;
    }
  }
  ~SqliteTransaction() override {
    // Still false after a COMMIT that threw, so a failed commit is rolled back too before the
    // connection returns to the pool.
    if (!committed_) {
      try {
        c_->Exec("ROLLBACK");
      } catch (const StoreError&) {
        // Already rolled back by SQLite after a failed statement.
      }
    }
    pool_.Give(std::move(c_));
  }

  void Commit() override {
    c_->Prepare("COMMIT").Run();
    committed_ = true;
  }
  void BeginPart() override { c_->Exec("SAVEPOINT part"); }
  void KeepPart() override { c_->Exec("RELEASE SAVEPOINT part"); }
  // ROLLBACK TO undoes the writes but leaves the savepoint open; the RELEASE closes it.
  void UndoPart() override { c_->Exec("ROLLBACK TO SAVEPOINT part; RELEASE SAVEPOINT part"); }

  std::optional<AccountRecord> FindAccountByDevice(std::string_view deviceId) override {
    auto s = c_->Prepare(
        "SELECT id, device_id, secret_salt, secret_hash, name, created_at FROM accounts WHERE device_id = ?1");
    s.Text(1, deviceId);
    return ReadAccount(s);
  }
  std::optional<AccountRecord> FindAccount(std::string_view accountId) override {
    auto s = c_->Prepare(
        "SELECT id, device_id, secret_salt, secret_hash, name, created_at FROM accounts WHERE id = ?1");
    s.Text(1, accountId);
    return ReadAccount(s);
  }
  void InsertAccount(const AccountRecord& a) override {
    auto s = c_->Prepare(
        "INSERT INTO accounts (id, device_id, secret_salt, secret_hash, name, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    s.Text(1, a.id).Text(2, a.deviceId).Blob(3, a.secretSalt).Blob(4, a.secretHash).Text(5, a.name).Int(6, a.createdAt);
    s.Run();
  }
  void SetAccountName(std::string_view accountId, std::string_view name) override {
    auto s = c_->Prepare("UPDATE accounts SET name = ?2 WHERE id = ?1");
    s.Text(1, accountId).Text(2, name);
    s.Run();
  }
  void InsertToken(const TokenRecord& t) override {
    auto s = c_->Prepare("INSERT INTO tokens (hash, account_id, expires_at) VALUES (?1, ?2, ?3)");
    s.Blob(1, t.hash).Text(2, t.accountId).Int(3, t.expiresAt);
    s.Run();
  }
  // Strictly later than `now`: a token that expires at 5000 is no longer found at 5000, the same
  // moment from which DeleteExpiredTokens removes it.
  std::optional<std::string> FindTokenAccount(std::string_view tokenHash, std::int64_t now) override {
    auto s = c_->Prepare("SELECT account_id FROM tokens WHERE hash = ?1 AND expires_at > ?2");
    s.Blob(1, tokenHash).Int(2, now);
    if (!s.Step()) return std::nullopt;
    return s.TextAt(0);
  }
  void DeleteExpiredTokens(std::int64_t now) override {
    auto s = c_->Prepare("DELETE FROM tokens WHERE expires_at <= ?1");
    s.Int(1, now);
    s.Run();
  }

  // Inserts a run (`once`: unless its content hash is kept); whether a row was written.
  bool WriteRun(const RunRecord& r, std::string_view replay, bool once) {
    // `once` quiets a clash on the content hash alone; a clash on another unique key still throws
    // StoreConflict. The status is written as 'pending' whatever `r` holds, and its score, reason,
    // board and attempts aren't stored.
    const char* sql = once ? "INSERT INTO runs (id, account_id, content_hash, replay, claimed_score, daily, week, "
                             "status, submitted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'pending', ?8) "
                             "ON CONFLICT (content_hash) DO NOTHING"
                           : "INSERT INTO runs (id, account_id, content_hash, replay, claimed_score, daily, week, "
                             "status, submitted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'pending', ?8)";
    auto s = c_->Prepare(sql);
    s.Text(1, r.id).Text(2, r.accountId).Blob(3, r.contentHash).Text(4, replay).Int(5, r.claimedScore);
    s.OptText(6, r.daily).Text(7, r.week).Int(8, r.submittedAt);
    s.Run();
    // Counts the connection's latest write, so it is read before another one runs: 1 for a new
    // row, 0 when DO NOTHING skipped it.
    return sqlite3_changes(c_->Handle()) > 0;
  }
  std::optional<std::string> FindRunByHash(std::string_view contentHash) override {
    auto s = c_->Prepare("SELECT id FROM runs WHERE content_hash = ?1");
    s.Blob(1, contentHash);
    if (!s.Step()) return std::nullopt;
    return s.TextAt(0);
  }
  void InsertRun(const RunRecord& r, std::string_view replay) override { WriteRun(r, replay, false); }
  std::optional<std::string> InsertRunOnce(const RunRecord& r, std::string_view replay) override {
    if (WriteRun(r, replay, true)) return std::nullopt;
    return FindRunByHash(r.contentHash);
  }
  std::optional<RunRecord> FindRun(std::string_view runId) override {
    auto s = c_->Prepare(
        "SELECT id, account_id, content_hash, claimed_score, daily, week, status, score, reason, board, "
        "submitted_at, attempts FROM runs WHERE id = ?1");
    s.Text(1, runId);
    if (!s.Step()) return std::nullopt;
    RunRecord r;
    r.id = s.TextAt(0);
    r.accountId = s.TextAt(1);
    r.contentHash = s.TextAt(2);
    r.claimedScore = static_cast<int>(s.IntAt(3));
    r.daily = s.OptTextAt(4);
    r.week = s.TextAt(5);
    r.status = StatusFrom(s.TextAt(6));
    // IntAt would read NULL as 0, which could not be told from a real score of 0.
    if (!s.NullAt(7)) r.score = static_cast<int>(s.IntAt(7));
    r.reason = s.OptTextAt(8);
    r.board = s.OptTextAt(9);
    r.submittedAt = s.IntAt(10);
    r.attempts = static_cast<int>(s.IntAt(11));
    return r;
  }
  std::optional<std::string> FindReplay(std::string_view runId) override {
    auto s = c_->Prepare("SELECT replay FROM runs WHERE id = ?1");
    s.Text(1, runId);
    if (!s.Step()) return std::nullopt;
    return s.TextAt(0);
  }
  std::int64_t CountPending() override {
    auto s = c_->Prepare("SELECT count(*) FROM runs WHERE status = 'pending'");
    s.Step();
    return s.IntAt(0);
  }
  // Takes the pending run with the lowest seq whose lease is unset or ended before `now`. Call it
  // in a transaction begun with `write`, or the lock named below isn't held from the start.
  std::optional<ClaimedRun> ClaimPending(std::int64_t now, std::int64_t leaseUntil) override {
    // The write lock taken at BEGIN IMMEDIATE is what keeps two claimers apart here.
    auto s = c_->Prepare(
        "SELECT id, replay, attempts FROM runs WHERE status = 'pending' AND (lease_until IS NULL OR lease_until < ?1) "
        "ORDER BY seq LIMIT 1");
    s.Int(1, now);
    if (!s.Step()) return std::nullopt;
    // The UPDATE raises only the stored number, so the claim adds its own 1: a run claimed once
    // before holds 1, and then both claim and row say 2.
    ClaimedRun claim{s.TextAt(0), s.TextAt(1), static_cast<int>(s.IntAt(2)) + 1};
    auto u = c_->Prepare("UPDATE runs SET lease_until = ?2, attempts = attempts + 1 WHERE id = ?1");
    u.Text(1, claim.id).Int(2, leaseUntil);
    u.Run();
    return claim;
  }
  // Uses the lease as a delay: the run stays pending, but ClaimPending passes over it until
  // `retryAt` is behind `now`. The attempt stays counted.
  void ReleaseClaim(std::string_view runId, std::int64_t retryAt) override {
    auto s = c_->Prepare("UPDATE runs SET lease_until = ?2 WHERE id = ?1");
    s.Text(1, runId).Int(2, retryAt);
    s.Run();
  }
  // An absent score, reason or board is stored as NULL, over whatever was there. Once the status
  // is no longer pending, ClaimPending and CountPending pass the run over.
  void FinishRun(std::string_view runId, RunStatus status, std::optional<int> score, std::optional<std::string> reason,
                 std::optional<std::string> board, std::int64_t now) override {
    auto s = c_->Prepare(
        "UPDATE runs SET status = ?2, score = ?3, reason = ?4, board = ?5, finished_at = ?6, lease_until = NULL "
        "WHERE id = ?1");
    s.Text(1, runId).Text(2, RunStatusName(status)).OptInt(3, score).OptText(4, reason).OptText(5, board).Int(6, now);
    s.Run();
  }

  // Keeps three tables in step: the entry, the count of entries at its score and the count for its
  // group of 64 scores. Ranks are worked out from those counts, so other code that writes
  // board_entries has to change them too, in the same transaction.
  void OfferBoardEntry(std::string_view board, const BoardKey& key, std::string_view runId) override {
    std::optional<std::int64_t> old;
    {
      auto s = c_->Prepare("SELECT score FROM board_entries WHERE board = ?1 AND account_id = ?2");
      s.Text(1, board).Text(2, key.accountId);
      if (s.Step()) old = s.IntAt(0);
    }
    if (old && *old >= key.score) return;  // an equal score keeps the older entry
    {
      auto s = c_->Prepare(
          "INSERT INTO board_entries (board, account_id, score, at, run_id) VALUES (?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT (board, account_id) DO UPDATE SET score = excluded.score, at = excluded.at, "
          "run_id = excluded.run_id");
      s.Text(1, board).Text(2, key.accountId).Int(3, key.score).Int(4, key.at).Text(5, runId);
      s.Run();
    }
    // A better entry moves from its old score to the new one. Going from 130 to 200 takes one off
    // score 130 and group 2, then adds one to group 3 and score 200 below. A count that falls to 0
    // keeps its row, which adds nothing to a sum. An account new to the board skips this step.
    if (old) {
      auto s = c_->Prepare("UPDATE board_scores SET entries = entries - 1 WHERE board = ?1 AND score = ?2");
      s.Text(1, board).Int(2, *old);
      s.Run();
      auto g = c_->Prepare(
          "UPDATE board_score_groups SET entries = entries - 1 WHERE board = ?1 AND score_group = ?2 >> 6");
      g.Text(1, board).Int(2, *old);
      g.Run();
    }
    {
      auto g = c_->Prepare(
          "INSERT INTO board_score_groups (board, score_group, entries) VALUES (?1, ?2 >> 6, 1) "
          "ON CONFLICT (board, score_group) DO UPDATE SET entries = board_score_groups.entries + 1");
      g.Text(1, board).Int(2, key.score);
      g.Run();
    }
    auto s = c_->Prepare(
        "INSERT INTO board_scores (board, score, entries) VALUES (?1, ?2, 1) "
        "ON CONFLICT (board, score) DO UPDATE SET entries = board_scores.entries + 1");
    s.Text(1, board).Int(2, key.score);
    s.Run();
  }
  // The first page, or the page after `after` as two seeks along the
  // board's index, the rest of the tie at that score and the scores past it
  // (one condition with OR across both would not seek), with each row's
  // count at its score and the count above the first row.
  BoardSlice BoardPage(std::string_view board, const std::optional<BoardKey>& after, int limit) override {
    BoardSlice slice;
    // Nothing scores more than the first page's first row, so the slice's default anchor and count
    // above, both 0, are already right.
    if (!after) {
      static const std::string sql = std::string(
          "SELECT b.score, b.at, b.account_id, a.name, b.run_id, " + Tied("b.score") + ", 0 "
          "FROM board_entries b JOIN accounts a ON a.id = b.account_id "
          "WHERE b.board = ?1 ORDER BY b.score DESC, b.at, b.account_id LIMIT ?2");
      auto s = c_->Prepare(sql.c_str());
      s.Text(1, board).Int(2, limit);
      while (s.Step()) slice.rows.push_back(ReadBoardRow(s));
      return slice;
    }
    // Each half is limited to ?5 because either may have to fill the page alone. With a limit of
    // 10 and 3 entries left in the tie, the halves give 3 and up to 10, and the outer LIMIT keeps
    // the first 10 in board order. MATERIALIZED has the page worked out once, though the final
    // SELECT and max(score) both read it.
    static const std::string sql = std::string(
        "WITH page AS MATERIALIZED (SELECT * FROM ("
        "  SELECT * FROM (SELECT score, at, account_id, run_id FROM board_entries"
        "    WHERE board = ?1 AND score = ?2 AND (at, account_id) > (?3, ?4) ORDER BY at, account_id LIMIT ?5)"
        "  UNION ALL"
        "  SELECT * FROM (SELECT score, at, account_id, run_id FROM board_entries"
        "    WHERE board = ?1 AND score < ?2 ORDER BY score DESC, at, account_id LIMIT ?5))"
        " ORDER BY score DESC, at, account_id LIMIT ?5) "
        "SELECT p.score, p.at, p.account_id, a.name, p.run_id, " + Tied("p.score") + ", " +
        Above("(SELECT max(score) FROM page)") +
        " FROM page p JOIN accounts a ON a.id = p.account_id");
    auto s = c_->Prepare(sql.c_str());
    s.Text(1, board).Int(2, after->score).Int(3, after->at).Text(4, after->accountId).Int(5, limit);
    while (s.Step()) {
      slice.rows.push_back(ReadBoardRow(s));
      // The same number on each row: the count above the page's highest score, which is the first
      // row's once sorted. An empty page leaves it at 0.
      slice.anchorAbove = s.IntAt(6);
    }
    // The final join has no ORDER BY and so promises no order; sorting puts the anchor at row 0.
    SortInBoardOrder(slice.rows);
    return slice;
  }
  // The entry with its count above and its tie's count, then the rows
  // either side as two seeks each: the rest of its tie (which shares that
  // count), then, when the tie runs out, the scores past it with theirs.
  // SQLite is in this process and the read transaction holds one snapshot,
  // so small statements cost less here than one that joins their results
  // (which makes SQLite build temporary tables).
  std::optional<BoardSlice> BoardAround(std::string_view board, std::string_view accountId, int count) override {
    static const std::string entry = "SELECT b.score, b.at, b.account_id, a.name, b.run_id, " + Tied("b.score") +
                                     ", " + Above("b.score") + " " + RowsFrom() +
                                     " WHERE b.board = ?1 AND b.account_id = ?2";
    // The two queries for the rows before run away from the entry, nearest first, so that LIMIT
    // keeps its neighbours. ?6 is no condition but the tie's count, handed back as a column so
    // that ReadBoardRow finds it in its place.
    static const std::string tieBefore =
        "SELECT b.score, b.at, b.account_id, a.name, b.run_id, ?6 " + RowsFrom() +
        " WHERE b.board = ?1 AND b.score = ?2 AND (b.at, b.account_id) < (?3, ?4) "
        "ORDER BY b.at DESC, b.account_id DESC LIMIT ?5";
    static const std::string above = "SELECT b.score, b.at, b.account_id, a.name, b.run_id, " + Tied("b.score") +
                                     " " + RowsFrom() +
                                     " WHERE b.board = ?1 AND b.score > ?2 "
                                     "ORDER BY b.score, b.at DESC, b.account_id DESC LIMIT ?3";
    static const std::string tieAfter =
        "SELECT b.score, b.at, b.account_id, a.name, b.run_id, ?6 " + RowsFrom() +
        " WHERE b.board = ?1 AND b.score = ?2 AND (b.at, b.account_id) > (?3, ?4) "
        "ORDER BY b.at, b.account_id LIMIT ?5";
    static const std::string below = "SELECT b.score, b.at, b.account_id, a.name, b.run_id, " + Tied("b.score") +
                                     " " + RowsFrom() +
                                     " WHERE b.board = ?1 AND b.score < ?2 "
                                     "ORDER BY b.score DESC, b.at, b.account_id LIMIT ?3";
    BoardRow mine;
    BoardSlice slice;
    {
      auto s = c_->Prepare(entry.c_str());
      s.Text(1, board).Text(2, accountId);
      if (!s.Step()) return std::nullopt;
      mine = ReadBoardRow(s);
      // Counts the entries that score more, not the rows before this one: earlier entries of the
      // same score are left out.
      slice.anchorAbove = s.IntAt(6);
    }
    // Reads up to `count` rows on one side, first from the tie, then from the scores past it. With
    // a count of 5 and 2 rows in the tie, the second query asks for 3; when the tie fills the
    // count it isn't run.
    const auto side = [&](const std::string& tie, const std::string& past) {
      std::vector<BoardRow> rows;
      {
        auto s = c_->Prepare(tie.c_str());
        s.Text(1, board).Int(2, mine.key.score).Int(3, mine.key.at).Text(4, mine.key.accountId).Int(5, count);
        s.Int(6, mine.tied);
        while (s.Step()) rows.push_back(ReadBoardRow(s));
      }
      if (rows.size() < static_cast<std::size_t>(count)) {
        auto s = c_->Prepare(past.c_str());
        s.Text(1, board).Int(2, mine.key.score).Int(3, count - static_cast<int>(rows.size()));
        while (s.Step()) rows.push_back(ReadBoardRow(s));
      }
      return rows;
    };
    auto before = side(tieBefore, above);
    auto after = side(tieAfter, below);
    slice.rows.reserve(before.size() + 1 + after.size());
    // `before` is nearest first and has to be turned round. For an entry of 80 with 88 and 95 read
    // in that order, the slice becomes 95, 88, 80 and the anchor is 2.
    for (auto it = before.rbegin(); it != before.rend(); ++it) slice.rows.push_back(std::move(*it));
    slice.anchor = slice.rows.size();
    slice.rows.push_back(std::move(mine));
    for (auto& row : after) slice.rows.push_back(std::move(row));
    return slice;
  }
  std::optional<BoardRow> BoardEntry(std::string_view board, std::string_view accountId) override {
    static const std::string sql = std::string(
        "SELECT b.score, b.at, b.account_id, a.name, b.run_id, " + Tied("b.score") + " "
        "FROM board_entries b JOIN accounts a ON a.id = b.account_id WHERE b.board = ?1 AND b.account_id = ?2");
    auto s = c_->Prepare(sql.c_str());
    s.Text(1, board).Text(2, accountId);
    if (!s.Step()) return std::nullopt;
    return ReadBoardRow(s);
  }
  std::int64_t CountAbove(std::string_view board, std::int64_t score) override {
    static const std::string sql = "SELECT " + Above("?2");
    auto s = c_->Prepare(sql.c_str());
    s.Text(1, board).Int(2, score);
    s.Step();
    return s.IntAt(0);
  }
  // The key needn't be on the board, as no entry is looked up. With scores 900, 800 and 800, the
  // later 800 has 1 above it and 1 earlier in its tie, so 2.
  std::int64_t CountBefore(std::string_view board, const BoardKey& key) override {
    // Those scoring more, from the counts by score, and those of the same
    // score who got there first.
    auto s = c_->Prepare(
        "SELECT count(*) FROM board_entries WHERE board = ?1 AND score = ?2 AND (at, account_id) < (?3, ?4)");
    s.Text(1, board).Int(2, key.score).Int(3, key.at).Text(4, key.accountId);
    s.Step();
    const std::int64_t tied = s.IntAt(0);
    return CountAbove(board, key.score) + tied;
  }

  std::vector<AchievementProgress> Achievements(std::string_view accountId) override {
    auto s = c_->Prepare(
        "SELECT achievement_id, progress, unlocked FROM achievement_progress WHERE account_id = ?1");
    s.Text(1, accountId);
    std::vector<AchievementProgress> list;
    while (s.Step()) list.push_back({s.TextAt(0), static_cast<int>(s.IntAt(1)), s.IntAt(2) != 0});
    return list;
  }
  std::optional<AchievementProgress> Achievement(std::string_view accountId, std::string_view achievementId) override {
    auto s = c_->Prepare(
        "SELECT achievement_id, progress, unlocked FROM achievement_progress WHERE account_id = ?1 AND "
        "achievement_id = ?2");
    s.Text(1, accountId).Text(2, achievementId);
    if (!s.Step()) return std::nullopt;
    return AchievementProgress{s.TextAt(0), static_cast<int>(s.IntAt(1)), s.IntAt(2) != 0};
  }
  // Replaces what is stored without comparing: lower progress or a cleared `unlocked` overwrites
  // the old values, so a caller that must not go back has to merge first.
  void SaveAchievement(std::string_view accountId, const AchievementProgress& p) override {
    auto s = c_->Prepare(
        "INSERT INTO achievement_progress (account_id, achievement_id, progress, unlocked) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (account_id, achievement_id) DO UPDATE SET progress = excluded.progress, "
        "unlocked = excluded.unlocked");
    s.Text(1, accountId).Text(2, p.achievementId).Int(3, p.progress).Int(4, p.unlocked ? 1 : 0);
    s.Run();
  }
  // The insert itself is the test: a new pair changes one row and gives true, a repeat changes
  // none and gives false. The id is kept only if the transaction commits, so after a rollback it
  // counts as new again.
  bool RememberRequest(std::string_view accountId, std::string_view requestId) override {
    auto s = c_->Prepare(
        "INSERT INTO achievement_requests (account_id, request_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
    s.Text(1, accountId).Text(2, requestId);
    s.Run();
    return sqlite3_changes(c_->Handle()) > 0;
  }

 private:
  // Fills AccountRecord by position, so both account lookups must select their columns in the
  // order of its fields.
  static std::optional<AccountRecord> ReadAccount(Statement& s) {
    if (!s.Step()) return std::nullopt;
    return AccountRecord{s.TextAt(0), s.TextAt(1), s.TextAt(2), s.TextAt(3), s.TextAt(4), s.IntAt(5)};
  }

  ConnectionPool<Connection>& pool_;
  std::unique_ptr<Connection> c_;
  bool committed_ = false;
};

// Owns the pool that transactions refer to and return their connections to, so each transaction
// must be gone before the store is.
class SqliteStore final : public Store {
 public:
  SqliteStore(const std::string& folder, int connections) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw StoreError(fmt::format("The data folder {} cannot be made: {}", folder, ec.message()));
    const std::string path = (std::filesystem::path(folder) / "dropshaft.db").string();
    // The schema is brought up to date before another connection opens, so the later ones start on
    // finished tables. This first one is made even when `connections` is below 1.
    auto first = std::make_unique<Connection>(path);
    Migrate(*first);
    pool_.Add(std::move(first));
    for (int i = 1; i < connections; ++i) pool_.Add(std::make_unique<Connection>(path));
  }

  std::unique_ptr<Transaction> Begin(bool write) override {
    return std::make_unique<SqliteTransaction>(pool_, write);
  }
  const char* Engine() const override { return "sqlite"; }
  bool Embedded() const override { return true; }

 private:
  // Each migration commits together with the row that records its version, so a stop half-way
  // leaves neither. Those committed before a failing one stay and are skipped at the next start.
  static void Migrate(Connection& c) {
    c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL)");
    for (const Migration& m : SqliteMigrations()) {
      c.Exec("BEGIN IMMEDIATE");
      try {
        bool applied = false;
        {
          // Asked under the write lock, so two processes that start together can't both apply a
          // version. The block ends the SELECT before the migration runs, since an open read can
          // make SQLite refuse to drop a table.
          auto s = c.Prepare("SELECT 1 FROM schema_migrations WHERE version = ?1");
          s.Int(1, m.version);
          applied = s.Step();
        }
        if (!applied) {
          c.Exec(m.sql);
          auto s = c.Prepare("INSERT INTO schema_migrations (version, applied_at) VALUES (?1, strftime('%s','now') * 1000)");
          s.Int(1, m.version);
          s.Run();
        }
        c.Exec("COMMIT");
      } catch (...) {
        c.Exec("ROLLBACK");
        throw;
      }
    }
  }

  ConnectionPool<Connection> pool_;
};

}  // namespace

// Returns only once the schema is current and the connections are open; when a step fails, the
// exception passes through and no store exists.
std::unique_ptr<Store> OpenSqliteStore(const std::string& folder, int connections) {
  return std::make_unique<SqliteStore>(folder, connections);
}

}  // namespace server
