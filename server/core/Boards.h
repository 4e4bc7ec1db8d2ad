#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/Error.h"
#include "server/store/Store.h"

namespace server {

struct BoardEntryView {
  std::int64_t rank = 0;
  BoardRow row;
};

struct BoardView {
  std::string board;
  std::vector<BoardEntryView> entries;
  std::optional<std::string> next;  // the cursor of the following page
};

// The boards: each keeps one entry per account, its best verified run.
//   all-time          every run of the player's own shafts (also named by
//                     the game's leaderboard id)
//   daily-YYYY-MM-DD  the daily shaft of that date
//   weekly-YYYY-Www   the runs of the player's own shafts submitted in that
//                     ISO week (UTC)
// Ranks are shared by equal scores (1, 2, 2, 4); among them the entry that
// got there first is listed first.
class Boards {
 public:
  static constexpr int MaxPage = 100;
  static constexpr int MaxAround = 50;

  explicit Boards(std::string leaderboardId = {}) : leaderboardId_(std::move(leaderboardId)) {}

  // The board's canonical name, or NotFound for a name that is none.
  Result<std::string> Resolve(std::string_view name) const;

  Result<BoardView> Top(Transaction& tx, std::string_view board, int limit, const std::optional<std::string>& cursor) const;
  // The player's entry with up to `count` neighbours on each side; an empty
  // list when the player has none there.
  Result<BoardView> AroundMe(Transaction& tx, std::string_view board, std::string_view accountId, int count) const;
  // The view of an around-me read for `board` (a name Resolve gave): the
  // rows ranked, none when the player has no entry there.
  static BoardView AroundView(std::string board, std::optional<BoardSlice> slice);
  // Whether AroundMe takes this board and count (it refuses them otherwise).
  bool TakesAround(std::string_view board, int count) const;

  static std::string DailyBoard(std::string_view date) { return "daily-" + std::string(date); }
  static std::string WeeklyBoard(std::chrono::sys_days day);
  static std::string WeeklyBoardAt(std::int64_t millis);

 private:
  static std::string Cursor(const BoardKey& key);
  static std::optional<BoardKey> ParseCursor(std::string_view text);
  std::string leaderboardId_;
};

}  // namespace server
