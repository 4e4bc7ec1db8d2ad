#include <libpq-fe.h>

#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "server/store/ConnectionPool.h"
#include "server/store/Migrations.h"
#include "server/store/Store.h"

namespace server {
namespace {

// A parameter: text, raw bytes (sent in binary, for BYTEA), or NULL.
struct Param {
  std::optional<std::string> value;
  bool binary = false;
  static Param Text(std::string_view v) { return {std::string(v), false}; }
  static Param Bytes(std::string_view v) { return {std::string(v), true}; }
  static Param Int(std::int64_t v) { return {std::to_string(v), false}; }
  static Param OptText(const std::optional<std::string>& v) { return {v, false}; }
  static Param OptInt(std::optional<int> v) {
    return v ? Param{std::to_string(*v), false} : Param{std::nullopt, false};
  }
};

// The rows of one statement, read as text (BYTEA unescaped on request).
class Rows {
 public:
  explicit Rows(PGresult* r) : r_(r) {}
  ~Rows() { PQclear(r_); }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  Rows(Rows&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }

  int Count() const { return PQntuples(r_); }
  bool Null(int row, int c) const { return PQgetisnull(r_, row, c) != 0; }
  std::string Text(int row, int c) const {
    return std::string(PQgetvalue(r_, row, c), static_cast<std::size_t>(PQgetlength(r_, row, c)));
  }
  std::optional<std::string> OptText(int row, int c) const {
    if (Null(row, c)) return std::nullopt;
    return Text(row, c);
  }
  std::int64_t Int(int row, int c) const { return std::strtoll(PQgetvalue(r_, row, c), nullptr, 10); }
  bool Bool(int row, int c) const { return PQgetvalue(r_, row, c)[0] == 't'; }
  std::string Bytes(int row, int c) const {
    std::size_t length = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, c)), &length);
    std::string out(reinterpret_cast<const char*>(raw), length);
    PQfreemem(raw);
    return out;
  }
  std::int64_t Affected() const { return std::strtoll(PQcmdTuples(r_), nullptr, 10); }

 private:
  PGresult* r_;
};

class Connection {
 public:
  explicit Connection(const std::string& address) : address_(address) { Connect(); }
  ~Connection() {
    if (c_) PQfinish(c_);
  }

  // A connection lost with its server (a restart) is made again here, at
  // the start of the next transaction; if that fails the request gets 503.
  void EnsureOpen() {
    if (c_ && PQstatus(c_) == CONNECTION_OK) return;
    if (c_) PQfinish(c_);
    c_ = nullptr;
    prepared_.clear();
    Connect();
  }

  void Exec(const char* sql) {
    PGresult* r = PQexec(c_, sql);
    Check(r);
    PQclear(r);
  }

  Rows Run(const char* sql, std::initializer_list<Param> params) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      const std::string name = fmt::format("s{}", prepared_.size());
      PGresult* r = PQprepare(c_, name.c_str(), sql, 0, nullptr);
      Check(r);
      PQclear(r);
      it = prepared_.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& p : params) {
      values.push_back(p.value ? p.value->data() : nullptr);
      lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
      formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* r = PQexecPrepared(c_, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), formats.data(), 0);
    Check(r);
    return Rows(r);
  }

 private:
  void Connect() {
    c_ = PQconnectdb(address_.c_str());
    if (PQstatus(c_) != CONNECTION_OK) {
      // libpq's message names the host and port, never the password.
      std::string why = PQerrorMessage(c_);
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      PQfinish(c_);
      c_ = nullptr;
      throw StoreError(fmt::format("PostgreSQL cannot be reached: {}", why));
    }
    // Generic plans: every statement here is prepared once and run with
    // values over the same indexes, whatever the values are, and a plan
    // made anew for each run's values (PostgreSQL's default for a prepared
    // statement's first runs, and for good when it guesses the generic plan
    // costlier) took longer than the run: about 2 ms to plan the
    // around-me statement against 0.2 ms to run it. No parallel workers:
    // every statement reads a few rows along an index, and the generic plan
    // of the top page started two (80 ms against 1 ms without). No JIT:
    // a generic plan's cost guessed high (a LIMIT given as a parameter is
    // taken for a tenth of the table) passed its threshold, and compiling
    // took 49 ms a run for a statement that runs in a fraction of one.
    PGresult* r = PQexec(c_,
                         "SET statement_timeout = 15000; SET lock_timeout = 10000; "
                         "SET plan_cache_mode = force_generic_plan; SET max_parallel_workers_per_gather = 0; SET jit = off");
    PQclear(r);
  }

  void Check(PGresult* r) {
    const auto status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    std::string why = PQresultErrorMessage(r);
    if (why.empty()) why = PQerrorMessage(c_);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    const bool unique = state && std::string_view(state) == "23505";
    PQclear(r);
    if (unique) throw StoreConflict(why);
    throw StoreError(fmt::format("PostgreSQL: {}", why));
  }

  std::string address_;
  PGconn* c_ = nullptr;
  std::map<const char*, std::string> prepared_;  // one statement name per call site's literal
};

// SQL for a board row's count of entries at its score, and for the count
// of entries above a score (the groups of 64 scores above its group, then
// the scores above it in its own group), over the board `board`.
std::string Tied(std::string_view score, std::string_view board = "$1") {
  return fmt::format("(SELECT t.entries FROM board_scores t WHERE t.board = {} AND t.score = {})", board, score);
}
std::string Above(std::string_view score, std::string_view board = "$1") {
  return fmt::format(
      "((SELECT coalesce(sum(entries), 0) FROM board_score_groups WHERE board = {1} AND score_group > {0} >> 6) "
      "+ (SELECT coalesce(sum(entries), 0) FROM board_scores WHERE board = {1} AND score > {0} "
      "AND score < (({0} >> 6) + 1) << 6))",
      score, board);
}

// score, at, account_id, name, run_id, tied
std::vector<BoardRow> ReadBoardRows(const Rows& r) {
  std::vector<BoardRow> rows;
  rows.reserve(static_cast<std::size_t>(r.Count()));
  for (int i = 0; i < r.Count(); ++i)
    rows.push_back({{r.Int(i, 0), r.Int(i, 1), r.Text(i, 2)}, r.Text(i, 3), r.Text(i, 4), r.Int(i, 5)});
  return rows;
}

// Around-me for any number of asks in one statement, so one round trip
// and one snapshot for them all. `who` gives the asks' accounts: a SELECT of
// k (the ask's number, from 1), board, n (its count) and account_id. For
// each: its entry with its count above and its tie's count, the n rows
// either side as one seek each along board_walk (which holds the names),
// every row's count at its score, and a last row naming the account whether it has an entry
// or not (above = -2).
std::string AroundSql(std::string_view who) {
  const auto side = [](const char* compare, const char* order) {
    return fmt::format(
        "SELECT me.k, me.board, x.score, x.at, x.account_id, x.run_id, x.name, -1, me.score, me.tied"
        "  FROM me CROSS JOIN LATERAL ("
        "  SELECT b.score, b.at, b.account_id, b.run_id, b.name FROM board_entries b"
        "  WHERE b.board = me.board AND (-b.score, b.at, b.account_id) {0} (-me.score, me.at, me.account_id)"
        "  ORDER BY -b.score {1}, b.at {1}, b.account_id {1} LIMIT me.n) x",
        compare, order);
  };
  return fmt::format(
      "WITH who AS MATERIALIZED ({0}), "
      "me AS MATERIALIZED (SELECT who.k, who.n, e.board, e.score, e.at, e.account_id, e.run_id, e.name, {1} AS above, "
      "  {2} AS tied FROM who JOIN board_entries e ON e.board = who.board AND e.account_id = who.account_id), "
      "w AS (SELECT k, board, score, at, account_id, run_id, name, above, score AS my_score, tied AS my_tied FROM me"
      "  UNION ALL {3} UNION ALL {4}) "
      // The entry's tie is most rows' score: its count is read once.
      "SELECT w.k, w.score, w.at, w.account_id, w.name, w.run_id,"
      "  CASE WHEN w.score = w.my_score THEN w.my_tied ELSE {5} END, w.above FROM w "
      "UNION ALL SELECT k, NULL, NULL, account_id, NULL, NULL, NULL, -2 FROM who",
      who, Above("e.score", "e.board"), Tied("e.score", "e.board"), side("<", "DESC"), side(">", "ASC"),
      Tied("w.score", "w.board"));
}

// The rows of AroundSql for `asks` asks: each ask's account and slice,
// nothing for an ask whose `who` gave no account.
std::vector<std::optional<PlayerAround>> ReadAround(const Rows& r, std::size_t asks) {
  std::vector<std::optional<PlayerAround>> answers(asks);
  std::vector<BoardSlice> slices(asks);
  std::vector<std::optional<BoardKey>> mine(asks);
  for (int i = 0; i < r.Count(); ++i) {
    const auto k = static_cast<std::size_t>(r.Int(i, 0) - 1);
    if (k >= asks) continue;
    const std::int64_t above = r.Int(i, 7);
    if (above == -2) {
      answers[k] = PlayerAround{r.Text(i, 3), std::nullopt};
      continue;
    }
    auto& rows = slices[k].rows;
    rows.push_back({{r.Int(i, 1), r.Int(i, 2), r.Text(i, 3)}, r.Text(i, 4), r.Text(i, 5), r.Int(i, 6)});
    if (above >= 0) {
      mine[k] = rows.back().key;
      slices[k].anchorAbove = above;
    }
  }
  for (std::size_t k = 0; k < asks; ++k) {
    if (!answers[k] || !mine[k]) continue;
    SortInBoardOrder(slices[k].rows);
    slices[k].anchor = RowOf(slices[k].rows, *mine[k]);
    answers[k]->slice = std::move(slices[k]);
  }
  return answers;
}

// A PostgreSQL array literal of `values` (text), each quoted.
std::string ArrayLiteral(const std::vector<std::string_view>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back('"');
    for (const char c : values[i]) {
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  out.push_back('}');
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    out.push_back(Digits[static_cast<unsigned char>(c) >> 4]);
    out.push_back(Digits[static_cast<unsigned char>(c) & 15]);
  }
  return out;
}

RunStatus StatusFrom(const std::string& text) {
  if (text == "verified") return RunStatus::Verified;
  if (text == "rejected") return RunStatus::Rejected;
  return RunStatus::Pending;
}

using P = Param;

class PostgresTransaction final : public Transaction {
 public:
  // A transaction that only reads sends no BEGIN or COMMIT: under READ
  // COMMITTED each statement of a transaction reads its own snapshot
  // anyway, so a block of reads would gain nothing from them but two round
  // trips to the database.
  PostgresTransaction(ConnectionPool<Connection>& pool, bool write) : pool_(pool), c_(pool.Take()), write_(write) {
    try {
      c_->EnsureOpen();
      if (write_) c_->Exec("BEGIN");
    } catch (...) {
      pool_.Give(std::move(c_));
      throw;
    }
  }
  ~PostgresTransaction() override {
    if (write_ && !committed_) {
      try {
        c_->Exec("ROLLBACK");
      } catch (const StoreError&) {
        // The connection is gone; it is made again at its next use.
      }
    }
    pool_.Give(std::move(c_));
  }

  void Commit() override {
    if (write_) c_->Exec("COMMIT");
    committed_ = true;
  }
  void BeginPart() override { c_->Exec("SAVEPOINT part"); }
  void KeepPart() override { c_->Exec("RELEASE SAVEPOINT part"); }
  void UndoPart() override { c_->Exec("ROLLBACK TO SAVEPOINT part; RELEASE SAVEPOINT part"); }

  std::optional<AccountRecord> FindAccountByDevice(std::string_view deviceId) override {
    return ReadAccount(c_->Run(
        "SELECT id, device_id, secret_salt, secret_hash, name, created_at FROM accounts WHERE device_id = $1",
        {P::Text(deviceId)}));
  }
  std::optional<AccountRecord> FindAccount(std::string_view accountId) override {
    return ReadAccount(c_->Run(
        "SELECT id, device_id, secret_salt, secret_hash, name, created_at FROM accounts WHERE id = $1",
        {P::Text(accountId)}));
  }
  void InsertAccount(const AccountRecord& a) override {
    c_->Run("INSERT INTO accounts (id, device_id, secret_salt, secret_hash, name, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            {P::Text(a.id), P::Text(a.deviceId), P::Bytes(a.secretSalt), P::Bytes(a.secretHash), P::Text(a.name),
             P::Int(a.createdAt)});
  }
  // The account's row first: a board entry being written meanwhile holds
  // it shared (OfferBoardEntry), so the two follow each other and no entry
  // keeps the old name.
  void SetAccountName(std::string_view accountId, std::string_view name) override {
    c_->Run("UPDATE accounts SET name = $2 WHERE id = $1", {P::Text(accountId), P::Text(name)});
    c_->Run("UPDATE board_entries SET name = $2 WHERE account_id = $1", {P::Text(accountId), P::Text(name)});
  }
  void InsertToken(const TokenRecord& t) override {
    c_->Run("INSERT INTO tokens (hash, account_id, expires_at) VALUES ($1, $2, $3)",
            {P::Bytes(t.hash), P::Text(t.accountId), P::Int(t.expiresAt)});
  }
  std::optional<std::string> FindTokenAccount(std::string_view tokenHash, std::int64_t now) override {
    auto r = c_->Run("SELECT account_id FROM tokens WHERE hash = $1 AND expires_at > $2",
                     {P::Bytes(tokenHash), P::Int(now)});
    if (r.Count() == 0) return std::nullopt;
    return r.Text(0, 0);
  }
  void DeleteExpiredTokens(std::int64_t now) override {
    c_->Run("DELETE FROM tokens WHERE expires_at <= $1", {P::Int(now)});
  }

  std::optional<std::string> FindRunByHash(std::string_view contentHash) override {
    auto r = c_->Run("SELECT id FROM runs WHERE content_hash = $1", {P::Bytes(contentHash)});
    if (r.Count() == 0) return std::nullopt;
    return r.Text(0, 0);
  }
  void InsertRun(const RunRecord& r, std::string_view replay) override { WriteRun(r, replay, false); }
  std::optional<std::string> InsertRunOnce(const RunRecord& r, std::string_view replay) override {
    // A run of the same content being written by another transaction is
    // waited for: kept, it is found next; undone, this one is written.
    if (WriteRun(r, replay, true)) return std::nullopt;
    return FindRunByHash(r.contentHash);
  }
  // Inserts a run (`once`: unless its content hash is kept); whether a row was written.
  bool WriteRun(const RunRecord& r, std::string_view replay, bool once) {
    const char* sql = once ? "INSERT INTO runs (id, account_id, content_hash, replay, claimed_score, daily, week, "
                             "status, submitted_at) VALUES ($1, $2, $3, $4, $5, $6, $7, 'pending', $8) "
                             "ON CONFLICT (content_hash) DO NOTHING"
                           : "INSERT INTO runs (id, account_id, content_hash, replay, claimed_score, daily, week, "
                             "status, submitted_at) VALUES ($1, $2, $3, $4, $5, $6, $7, 'pending', $8)";
    return c_->Run(sql,
                   {P::Text(r.id), P::Text(r.accountId), P::Bytes(r.contentHash), P::Text(replay),
                    P::Int(r.claimedScore), P::OptText(r.daily), P::Text(r.week), P::Int(r.submittedAt)})
               .Affected() > 0;
  }
  std::optional<RunRecord> FindRun(std::string_view runId) override {
    auto s = c_->Run(
        "SELECT id, account_id, content_hash, claimed_score, daily, week, status, score, reason, board, "
        "submitted_at, attempts FROM runs WHERE id = $1",
        {P::Text(runId)});
    if (s.Count() == 0) return std::nullopt;
    RunRecord r;
    r.id = s.Text(0, 0);
    r.accountId = s.Text(0, 1);
    r.contentHash = s.Bytes(0, 2);
    r.claimedScore = static_cast<int>(s.Int(0, 3));
    r.daily = s.OptText(0, 4);
    r.week = s.Text(0, 5);
    r.status = StatusFrom(s.Text(0, 6));
    if (!s.Null(0, 7)) r.score = static_cast<int>(s.Int(0, 7));
    r.reason = s.OptText(0, 8);
    r.board = s.OptText(0, 9);
    r.submittedAt = s.Int(0, 10);
    r.attempts = static_cast<int>(s.Int(0, 11));
    return r;
  }
  std::optional<std::string> FindReplay(std::string_view runId) override {
    auto r = c_->Run("SELECT replay FROM runs WHERE id = $1", {P::Text(runId)});
    if (r.Count() == 0) return std::nullopt;
    return r.Text(0, 0);
  }
  std::int64_t CountPending() override {
    return c_->Run("SELECT count(*) FROM runs WHERE status = 'pending'", {}).Int(0, 0);
  }
  std::optional<ClaimedRun> ClaimPending(std::int64_t now, std::int64_t leaseUntil) override {
    // SKIP LOCKED: a run another claimer holds in its open transaction is
    // passed over, so any number of verifiers, in any number of server
    // processes, share the queue without waiting on each other.
    auto r = c_->Run(
        "UPDATE runs SET lease_until = $2, attempts = attempts + 1 WHERE seq = ("
        "SELECT seq FROM runs WHERE status = 'pending' AND (lease_until IS NULL OR lease_until < $1) "
        "ORDER BY seq LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, replay, attempts",
        {P::Int(now), P::Int(leaseUntil)});
    if (r.Count() == 0) return std::nullopt;
    return ClaimedRun{r.Text(0, 0), r.Text(0, 1), static_cast<int>(r.Int(0, 2))};
  }
  void ReleaseClaim(std::string_view runId, std::int64_t retryAt) override {
    c_->Run("UPDATE runs SET lease_until = $2 WHERE id = $1", {P::Text(runId), P::Int(retryAt)});
  }
  void FinishRun(std::string_view runId, RunStatus status, std::optional<int> score, std::optional<std::string> reason,
                 std::optional<std::string> board, std::int64_t now) override {
    c_->Run("UPDATE runs SET status = $2, score = $3, reason = $4, board = $5, finished_at = $6, lease_until = NULL "
            "WHERE id = $1",
            {P::Text(runId), P::Text(RunStatusName(status)), P::OptInt(score), P::OptText(reason), P::OptText(board),
             P::Int(now)});
  }

  // A board entry keeps its account's name (board reads take it from the
  // board's index, with no lookup a row): the account's row is held shared
  // first, so that a rename waits for this entry or this entry for the
  // rename, and either way the entry ends with the new name.
  void OfferBoardEntry(std::string_view board, const BoardKey& key, std::string_view runId) override {
    auto account = c_->Run("SELECT name FROM accounts WHERE id = $1 FOR SHARE", {P::Text(key.accountId)});
    // No such account: the insert below fails on the account's reference.
    const std::string name = account.Count() > 0 ? account.Text(0, 0) : std::string();
    auto inserted = c_->Run(
        "INSERT INTO board_entries (board, account_id, score, at, run_id, name) VALUES ($1, $2, $3, $4, $5, $6) "
        "ON CONFLICT (board, account_id) DO NOTHING",
        {P::Text(board), P::Text(key.accountId), P::Int(key.score), P::Int(key.at), P::Text(runId), P::Text(name)});
    if (inserted.Affected() == 0) {
      // The account is on the board: its row is held until this transaction ends.
      auto old = c_->Run("SELECT score FROM board_entries WHERE board = $1 AND account_id = $2 FOR UPDATE",
                         {P::Text(board), P::Text(key.accountId)});
      if (old.Count() == 0) return;
      const std::int64_t oldScore = old.Int(0, 0);
      if (oldScore >= key.score) return;  // an equal score keeps the older entry
      c_->Run("UPDATE board_entries SET score = $3, at = $4, run_id = $5, name = $6 "
              "WHERE board = $1 AND account_id = $2",
              {P::Text(board), P::Text(key.accountId), P::Int(key.score), P::Int(key.at), P::Text(runId),
               P::Text(name)});
      c_->Run("UPDATE board_scores SET entries = entries - 1 WHERE board = $1 AND score = $2",
              {P::Text(board), P::Int(oldScore)});
      c_->Run("UPDATE board_score_groups SET entries = entries - 1 WHERE board = $1 AND score_group = $2::bigint >> 6",
              {P::Text(board), P::Int(oldScore)});
    }
    c_->Run("INSERT INTO board_score_groups (board, score_group, entries) VALUES ($1, $2::bigint >> 6, 1) "
            "ON CONFLICT (board, score_group) DO UPDATE SET entries = board_score_groups.entries + 1",
            {P::Text(board), P::Int(key.score)});
    c_->Run("INSERT INTO board_scores (board, score, entries) VALUES ($1, $2, 1) "
            "ON CONFLICT (board, score) DO UPDATE SET entries = board_scores.entries + 1",
            {P::Text(board), P::Int(key.score)});
  }
  // The first page, or the page after `after` as one seek along the
  // board's order (board_walk: the score negated, then the time and the
  // account, all ascending, so a row comparison is its key), with each
  // row's count at its score and the count above the first row: one
  // statement.
  BoardSlice BoardPage(std::string_view board, const std::optional<BoardKey>& after, int limit) override {
    BoardSlice slice;
    if (!after) {
      static const std::string sql =
          "SELECT b.score, b.at, b.account_id, b.name, b.run_id, " + Tied("b.score") +
          " FROM board_entries b WHERE b.board = $1 ORDER BY -b.score, b.at, b.account_id LIMIT $2";
      slice.rows = ReadBoardRows(c_->Run(sql.c_str(), {P::Text(board), P::Int(limit)}));
      return slice;
    }
    static const std::string sql =
        "WITH page AS MATERIALIZED (SELECT score, at, account_id, run_id, name FROM board_entries"
        "  WHERE board = $1 AND (-score, at, account_id) > (-$2::bigint, $3::bigint, $4::text)"
        "  ORDER BY -score, at, account_id LIMIT $5) "
        "SELECT p.score, p.at, p.account_id, p.name, p.run_id, " + Tied("p.score") + ", " +
        Above("(SELECT max(score) FROM page)") + " FROM page p";
    auto r = c_->Run(sql.c_str(), {P::Text(board), P::Int(after->score), P::Int(after->at), P::Text(after->accountId),
                                   P::Int(limit)});
    slice.rows = ReadBoardRows(r);
    if (r.Count() > 0) slice.anchorAbove = r.Int(0, 6);
    SortInBoardOrder(slice.rows);
    return slice;
  }
  std::optional<BoardSlice> BoardAround(std::string_view board, std::string_view accountId, int count) override {
    static const std::string sql =
        AroundSql("SELECT 1::bigint AS k, $1::text AS board, $3::bigint AS n, $2::text AS account_id");
    auto r = c_->Run(sql.c_str(), {P::Text(board), P::Text(accountId), P::Int(count)});
    auto answers = ReadAround(r, 1);
    return answers[0] ? std::move(answers[0]->slice) : std::nullopt;
  }
  std::optional<PlayerAround> BoardAroundToken(std::string_view board, std::string_view tokenHash, std::int64_t now,
                                               int count) override {
    return std::move(BoardAroundTokens({{std::string(board), std::string(tokenHash), count}}, now)[0]);
  }
  // The asks go as three arrays (boards, hashes in hex, counts), read back
  // as rows numbered by their place.
  std::vector<std::optional<PlayerAround>> BoardAroundTokens(const std::vector<AroundAsk>& asks,
                                                             std::int64_t now) override {
    static const std::string sql = AroundSql(
        "SELECT u.k, u.board, u.n, t.account_id"
        "  FROM unnest($1::text[], $2::text[], $3::bigint[]) WITH ORDINALITY AS u(board, hash, n, k)"
        "  JOIN tokens t ON t.hash = decode(u.hash, 'hex') AND t.expires_at > $4");
    std::vector<std::string> hashes;
    std::vector<std::string> counts;
    std::vector<std::string_view> boards;
    for (const AroundAsk& ask : asks) {
      boards.push_back(ask.board);
      hashes.push_back(Hex(ask.tokenHash));
      counts.push_back(std::to_string(ask.count));
    }
    auto r = c_->Run(sql.c_str(), {P::Text(ArrayLiteral(boards)),
                                   P::Text(ArrayLiteral({hashes.begin(), hashes.end()})),
                                   P::Text(ArrayLiteral({counts.begin(), counts.end()})), P::Int(now)});
    return ReadAround(r, asks.size());
  }
  std::optional<BoardRow> BoardEntry(std::string_view board, std::string_view accountId) override {
    static const std::string sql = "SELECT b.score, b.at, b.account_id, b.name, b.run_id, " + Tied("b.score") +
                                   " FROM board_entries b WHERE b.board = $1 AND b.account_id = $2";
    auto rows = ReadBoardRows(c_->Run(sql.c_str(), {P::Text(board), P::Text(accountId)}));
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }
  std::int64_t CountAbove(std::string_view board, std::int64_t score) override {
    static const std::string sql = "SELECT " + Above("$2::bigint");
    return c_->Run(sql.c_str(), {P::Text(board), P::Int(score)}).Int(0, 0);
  }
  std::int64_t CountBefore(std::string_view board, const BoardKey& key) override {
    // Those scoring more, from the counts by score, and those of the same
    // score who got there first.
    const std::int64_t tied =
        c_->Run("SELECT count(*) FROM board_entries WHERE board = $1 AND -score = -$2::bigint "
                "AND (at, account_id) < ($3, $4)",
                {P::Text(board), P::Int(key.score), P::Int(key.at), P::Text(key.accountId)})
            .Int(0, 0);
    return CountAbove(board, key.score) + tied;
  }

  std::vector<AchievementProgress> Achievements(std::string_view accountId) override {
    auto r = c_->Run("SELECT achievement_id, progress, unlocked FROM achievement_progress WHERE account_id = $1",
                     {P::Text(accountId)});
    std::vector<AchievementProgress> list;
    for (int i = 0; i < r.Count(); ++i) list.push_back({r.Text(i, 0), static_cast<int>(r.Int(i, 1)), r.Bool(i, 2)});
    return list;
  }
  std::optional<AchievementProgress> Achievement(std::string_view accountId, std::string_view achievementId) override {
    auto r = c_->Run(
        "SELECT achievement_id, progress, unlocked FROM achievement_progress WHERE account_id = $1 AND "
        "achievement_id = $2",
        {P::Text(accountId), P::Text(achievementId)});
    if (r.Count() == 0) return std::nullopt;
    return AchievementProgress{r.Text(0, 0), static_cast<int>(r.Int(0, 1)), r.Bool(0, 2)};
  }
  void SaveAchievement(std::string_view accountId, const AchievementProgress& p) override {
    c_->Run("INSERT INTO achievement_progress (account_id, achievement_id, progress, unlocked) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (account_id, achievement_id) DO UPDATE SET progress = excluded.progress, "
            "unlocked = excluded.unlocked",
            {P::Text(accountId), P::Text(p.achievementId), P::Int(p.progress), P::Text(p.unlocked ? "true" : "false")});
  }
  bool RememberRequest(std::string_view accountId, std::string_view requestId) override {
    return c_->Run("INSERT INTO achievement_requests (account_id, request_id) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                   {P::Text(accountId), P::Text(requestId)})
               .Affected() > 0;
  }

 private:
  static std::optional<AccountRecord> ReadAccount(const Rows& r) {
    if (r.Count() == 0) return std::nullopt;
    return AccountRecord{r.Text(0, 0), r.Text(0, 1), r.Bytes(0, 2), r.Bytes(0, 3), r.Text(0, 4), r.Int(0, 5)};
  }

  ConnectionPool<Connection>& pool_;
  std::unique_ptr<Connection> c_;
  bool write_;
  bool committed_ = false;
};

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& address, int connections) {
    auto first = std::make_unique<Connection>(address);
    Migrate(*first);
    pool_.Add(std::move(first));
    for (int i = 1; i < connections; ++i) pool_.Add(std::make_unique<Connection>(address));
  }

  std::unique_ptr<Transaction> Begin(bool write) override {
    return std::make_unique<PostgresTransaction>(pool_, write);
  }
  const char* Engine() const override { return "postgresql"; }

 private:
  // Every step in one transaction under an advisory lock, so servers that
  // start together on one database apply each step once.
  static void Migrate(Connection& c) {
    c.Exec("BEGIN");
    try {
      c.Exec("SELECT pg_advisory_xact_lock(7283001)");
      c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
      for (const Migration& m : PostgresMigrations()) {
        if (c.Run("SELECT 1 FROM schema_migrations WHERE version = $1", {P::Int(m.version)}).Count() > 0) continue;
        c.Exec(m.sql);
        c.Run("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, "
              "(extract(epoch from now()) * 1000)::bigint)",
              {P::Int(m.version)});
      }
      c.Exec("COMMIT");
    } catch (...) {
      try {
        c.Exec("ROLLBACK");
      } catch (const StoreError&) {
      }
      throw;
    }
  }

  ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& address, int connections) {
  return std::make_unique<PostgresStore>(address, connections);
}

}  // namespace server
