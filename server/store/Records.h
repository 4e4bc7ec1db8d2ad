#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The rows the store keeps, as the core sees them. Times are Unix
// milliseconds (UTC) in every engine.

struct AccountRecord {
  std::string id;
  std::string deviceId;
  std::string secretSalt;  // raw bytes
  std::string secretHash;  // raw bytes: SHA-256 of salt and secret
  std::string name;
  std::int64_t createdAt = 0;
};

struct TokenRecord {
  std::string hash;  // raw bytes: SHA-256 of the token; the token itself is never kept
  std::string accountId;
  std::int64_t expiresAt = 0;
};

enum class RunStatus { Pending, Verified, Rejected };
const char* RunStatusName(RunStatus status);

struct RunRecord {
  std::string id;
  std::string accountId;
  std::string contentHash;         // raw bytes: SHA-256 of the replay as the game writes it
  int claimedScore = 0;
  std::optional<std::string> daily;  // a daily run's date, YYYY-MM-DD
  std::string week;                // the ISO week it was submitted in, YYYY-Www
  RunStatus status = RunStatus::Pending;
  std::optional<int> score;        // the replayed score, once verified
  std::optional<std::string> reason;  // why it was rejected
  std::optional<std::string> board;   // the board it went onto, when verified
  std::int64_t submittedAt = 0;
  int attempts = 0;                // verifications started
};

// A pending run handed to one verifier until `leaseUntil`; a claim whose
// lease ran out (its verifier died) is handed out again.
struct ClaimedRun {
  std::string id;
  std::string replay;
  int attempts = 0;
};

// A board's order: higher score first, then who reached it first, then the
// account id, so that the order is total and a cursor is exact.
struct BoardKey {
  std::int64_t score = 0;
  std::int64_t at = 0;
  std::string accountId;
};

struct BoardRow {
  BoardKey key;
  std::string name;
  std::string runId;
  std::int64_t tied = 0;  // how many entries of the board have this row's score
};

// Consecutive rows of a board in board order, with what their ranks follow
// from: each row's count of entries at its score, and for one of them (the
// anchor) how many entries score more. Rows next to each other in board
// order have next scores on the board, so a rank one score up is the rank
// below less that score's entries, and one score down the rank above plus
// the entries of its score: no rank needs a count over the board but the
// anchor's. Read in one statement, so every count is of the same moment.
// Before in board order.
bool InBoardOrder(const BoardKey& a, const BoardKey& b);
void SortInBoardOrder(std::vector<BoardRow>& rows);
// The index of the row of `key` (rows.size() when none has it).
std::size_t RowOf(const std::vector<BoardRow>& rows, const BoardKey& key);

struct BoardSlice {
  std::vector<BoardRow> rows;
  std::size_t anchor = 0;
  std::int64_t anchorAbove = 0;
};

// One around-me to read: the board, the session token's hash, the rows
// either side.
struct AroundAsk {
  std::string board;
  std::string tokenHash;
  int count = 0;
};

// Around-me for a session token's holder: the account, and its slice when
// it has an entry on the board.
struct PlayerAround {
  std::string accountId;
  std::optional<BoardSlice> slice;
};

struct AchievementProgress {
  std::string achievementId;
  int progress = 0;
  bool unlocked = false;
};

}  // namespace server
