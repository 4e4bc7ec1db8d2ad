#include "server/store/Migrations.h"

namespace server {
namespace {

// Times are Unix milliseconds; hashes and salts are raw bytes.
// Step 2: how many entries each board has at each score, so that a rank
// (one more than the entries scoring more) is a sum over the scores above
// it rather than a walk over the entries.
constexpr Migration Sqlite[] = {
    {1, R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  device_id TEXT NOT NULL UNIQUE,
  secret_salt BLOB NOT NULL,
  secret_hash BLOB NOT NULL,
  name TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE tokens (
  hash BLOB PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  expires_at INTEGER NOT NULL
);
CREATE INDEX tokens_expiry ON tokens(expires_at);
CREATE TABLE runs (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  content_hash BLOB NOT NULL UNIQUE,
  replay TEXT NOT NULL,
  claimed_score INTEGER NOT NULL,
  daily TEXT,
  week TEXT NOT NULL,
  status TEXT NOT NULL,
  score INTEGER,
  reason TEXT,
  board TEXT,
  submitted_at INTEGER NOT NULL,
  finished_at INTEGER,
  lease_until INTEGER,
  attempts INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX runs_pending ON runs(seq) WHERE status = 'pending';
CREATE TABLE board_entries (
  board TEXT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  score INTEGER NOT NULL,
  at INTEGER NOT NULL,
  run_id TEXT NOT NULL,
  PRIMARY KEY (board, account_id)
);
CREATE INDEX board_order ON board_entries(board, score DESC, at, account_id);
CREATE TABLE achievement_progress (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  achievement_id TEXT NOT NULL,
  progress INTEGER NOT NULL,
  unlocked INTEGER NOT NULL,
  PRIMARY KEY (account_id, achievement_id)
);
CREATE TABLE achievement_requests (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  request_id TEXT NOT NULL,
  PRIMARY KEY (account_id, request_id)
);
)sql"},
    {2, R"sql(
CREATE TABLE board_scores (
  board TEXT NOT NULL,
  score INTEGER NOT NULL,
  entries INTEGER NOT NULL,
  PRIMARY KEY (board, score)
);
INSERT INTO board_scores (board, score, entries) SELECT board, score, count(*) FROM board_entries GROUP BY board, score;
)sql"},
    // A rank sums the counts of the scores above it: with the count in the
    // index too, that sum reads the index alone, not a table row per score.
    {3, R"sql(
CREATE INDEX board_scores_counts ON board_scores(board, score, entries);
)sql"},
    // Counts by groups of 64 scores: a rank sums the groups above its own
    // and the scores above it within its group.
    {4, R"sql(
CREATE TABLE board_score_groups (
  board TEXT NOT NULL,
  score_group INTEGER NOT NULL,
  entries INTEGER NOT NULL,
  PRIMARY KEY (board, score_group)
);
CREATE INDEX board_score_groups_counts ON board_score_groups(board, score_group, entries);
INSERT INTO board_score_groups (board, score_group, entries)
  SELECT board, score >> 6, sum(entries) FROM board_scores GROUP BY board, score >> 6;
)sql"},
    // Rows of a board read from the indexes alone: the board's order with
    // the run id in it, and each account's name beside its id, so a row
    // costs one step along the board and one seek for its name instead of
    // two seeks into tables as well.
    {5, R"sql(
CREATE INDEX board_rows ON board_entries(board, score DESC, at, account_id, run_id);
DROP INDEX board_order;
CREATE INDEX account_names ON accounts(id, name);
)sql"},
};

constexpr Migration Postgres[] = {
    {1, R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  device_id TEXT NOT NULL UNIQUE,
  secret_salt BYTEA NOT NULL,
  secret_hash BYTEA NOT NULL,
  name TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE tokens (
  hash BYTEA PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  expires_at BIGINT NOT NULL
);
CREATE INDEX tokens_expiry ON tokens(expires_at);
CREATE TABLE runs (
  seq BIGSERIAL PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  content_hash BYTEA NOT NULL UNIQUE,
  replay TEXT NOT NULL,
  claimed_score INTEGER NOT NULL,
  daily TEXT,
  week TEXT NOT NULL,
  status TEXT NOT NULL,
  score INTEGER,
  reason TEXT,
  board TEXT,
  submitted_at BIGINT NOT NULL,
  finished_at BIGINT,
  lease_until BIGINT,
  attempts INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX runs_pending ON runs(seq) WHERE status = 'pending';
CREATE TABLE board_entries (
  board TEXT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  score BIGINT NOT NULL,
  at BIGINT NOT NULL,
  run_id TEXT NOT NULL,
  PRIMARY KEY (board, account_id)
);
CREATE INDEX board_order ON board_entries(board, score DESC, at, account_id);
CREATE TABLE achievement_progress (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  achievement_id TEXT NOT NULL,
  progress INTEGER NOT NULL,
  unlocked BOOLEAN NOT NULL,
  PRIMARY KEY (account_id, achievement_id)
);
CREATE TABLE achievement_requests (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  request_id TEXT NOT NULL,
  PRIMARY KEY (account_id, request_id)
);
)sql"},
    {2, R"sql(
CREATE TABLE board_scores (
  board TEXT NOT NULL,
  score BIGINT NOT NULL,
  entries BIGINT NOT NULL,
  PRIMARY KEY (board, score)
);
INSERT INTO board_scores (board, score, entries) SELECT board, score, count(*) FROM board_entries GROUP BY board, score;
)sql"},
    // A rank sums the counts of the scores above it: with the count in the
    // index too, that sum reads the index alone, not a table row per score.
    {3, R"sql(
CREATE INDEX board_scores_counts ON board_scores(board, score, entries);
)sql"},
    // Counts by groups of 64 scores: a rank sums the groups above its own
    // and the scores above it within its group.
    {4, R"sql(
CREATE TABLE board_score_groups (
  board TEXT NOT NULL,
  score_group BIGINT NOT NULL,
  entries BIGINT NOT NULL,
  PRIMARY KEY (board, score_group)
);
CREATE INDEX board_score_groups_counts ON board_score_groups(board, score_group, entries);
INSERT INTO board_score_groups (board, score_group, entries)
  SELECT board, score >> 6, sum(entries) FROM board_scores GROUP BY board, score >> 6;
)sql"},
    // Rows of a board read from the indexes alone, as in SQLite's step 5.
    {5, R"sql(
CREATE INDEX board_rows ON board_entries(board, score DESC, at, account_id) INCLUDE (run_id);
DROP INDEX board_order;
CREATE INDEX account_names ON accounts(id) INCLUDE (name);
)sql"},
    // A board's order as one ascending key (the score negated), so that the
    // rows either side of an entry, or after a cursor, are one seek along
    // it by a row comparison, where a score kept descending beside ascending
    // times needed two (the rest of the tie, then the scores past it). And
    // an entry read by its account from its key alone.
    {6, R"sql(
CREATE INDEX board_walk ON board_entries(board, (-score), at, account_id) INCLUDE (score, run_id);
DROP INDEX board_rows;
ALTER TABLE board_entries DROP CONSTRAINT board_entries_pkey,
  ADD CONSTRAINT board_entries_pkey PRIMARY KEY (board, account_id) INCLUDE (score, at, run_id);
)sql"},
    // Each entry keeps its account's name, in both indexes a board is read
    // by, so that a row costs no lookup of its name (eleven of them were
    // most of an around-me); a rename finds its entries by the account.
    {7, R"sql(
ALTER TABLE board_entries ADD COLUMN name TEXT;
UPDATE board_entries e SET name = a.name FROM accounts a WHERE a.id = e.account_id;
ALTER TABLE board_entries ALTER COLUMN name SET NOT NULL;
DROP INDEX board_walk;
CREATE INDEX board_walk ON board_entries(board, (-score), at, account_id) INCLUDE (score, run_id, name);
ALTER TABLE board_entries DROP CONSTRAINT board_entries_pkey,
  ADD CONSTRAINT board_entries_pkey PRIMARY KEY (board, account_id) INCLUDE (score, at, run_id, name);
CREATE INDEX board_entries_account ON board_entries(account_id);
)sql"},
};

}  // namespace

std::span<const Migration> SqliteMigrations() { return Sqlite; }
std::span<const Migration> PostgresMigrations() { return Postgres; }

}  // namespace server
