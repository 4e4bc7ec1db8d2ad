/*
 * Turns board names, paging cursors and the store's slices into ranked pages. Resolve brings a
 * name to the form the store is asked with; Top and AroundMe then fetch rows, and Ranked works out
 * their ranks. A cursor is the key of the last row shown, which the client sends back to get the
 * rows after it. AroundView and TakesAround are the two ends of AroundMe, for a caller that
 * fetches the slice itself.
 */
#include "server/core/Boards.h"

#include <charconv>

#include <fmt/format.h>

#include "game/replay/RunSeeds.h"
#include "server/core/Secrets.h"

namespace server {
namespace {

// The whole text must be one number that fits: from_chars stops at the x of "12x", so `end` falls
// short and the answer is nullopt.
std::optional<std::int64_t> Number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Each character adds 6 bits, and a byte goes out once 8 are waiting. "TWE" carries 18 bits: it
// gives "Ma", and the 2 left over are dropped. Padding with '=' is refused, as it is not in the
// alphabet.
std::optional<std::string> FromBase64Url(std::string_view text) {
  static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const auto at = Alphabet.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    bits = (bits << 6u) | static_cast<std::uint32_t>(at);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> static_cast<unsigned>(count)) & 0xffu));
    }
  }
  return out;
}

// Ranks shared by equal scores: an entry's rank is one more than the
// number of entries scoring more. The slice's anchor has that number from the
// board's counts; every other row's follows from its neighbour's and the
// entries at their scores (see BoardSlice), so a request counts over the
// board once, however many scores its rows hold.
std::vector<BoardEntryView> Ranked(BoardSlice slice) {
  auto& rows = slice.rows;
  std::vector<BoardEntryView> out(rows.size());
  if (rows.empty()) return out;
  // Take scores 90, 80, 80, 70 with tied 1, 2, 2, 1, the anchor at index 1 and one entry above it.
  // The anchor's rank is 2, the next row shares it, and the last gets 2 + 2 = 4. Going up, the
  // first gets 2 - 1 = 1.
  out[slice.anchor].rank = slice.anchorAbove + 1;
  for (std::size_t i = slice.anchor + 1; i < rows.size(); ++i)
    out[i].rank = rows[i].key.score == rows[i - 1].key.score ? out[i - 1].rank : out[i - 1].rank + rows[i - 1].tied;
  for (std::size_t i = slice.anchor; i-- > 0;)
    out[i].rank = rows[i].key.score == rows[i + 1].key.score ? out[i + 1].rank : out[i + 1].rank - rows[i].tied;
  // The rows are moved out only now, because both loops read their neighbours' keys and counts.
  for (std::size_t i = 0; i < rows.size(); ++i) out[i].row = std::move(rows[i]);
  return out;
}

}  // namespace

std::string Boards::WeeklyBoard(std::chrono::sys_days day) {
  using namespace std::chrono;
  // The ISO week's year is the year of its Thursday.
  const weekday wd{day};
  // Friday 2021-01-01 is 4 days past its Monday, so its Thursday is 2020-12-31. That is 365 days
  // into 2020, and 365 / 7 + 1 gives weekly-2020-W53.
  const int fromMonday = static_cast<int>(wd.iso_encoding()) - 1;
  const sys_days thursday = day - days{fromMonday} + days{3};
  const year_month_day t{thursday};
  const sys_days firstOfYear{t.year() / January / 1};
  const int week = static_cast<int>((thursday - firstOfYear).count() / 7) + 1;
  return fmt::format("weekly-{:04}-W{:02}", static_cast<int>(t.year()), week);
}

std::string Boards::WeeklyBoardAt(std::int64_t millis) {
  using namespace std::chrono;
  // floor rounds down even for times before 1970, where a plain cast would land on the day after.
  return WeeklyBoard(floor<days>(sys_time<milliseconds>{milliseconds{millis}}));
}

Result<std::string> Boards::Resolve(std::string_view name) const {
  const auto unknown = MakeError(ErrorCode::NotFound, "There is no such board: all-time, daily-YYYY-MM-DD or weekly-YYYY-Www.");
  if (name == "all-time" || (!leaderboardId_.empty() && name == leaderboardId_)) return std::string("all-time");
  if (name.starts_with("daily-")) {
    if (!dropshaft::ParseDate(name.substr(6))) return unknown;
    return std::string(name);
  }
  // The size is tested first, so that the indexes and substrings after it stay in range.
  if (name.starts_with("weekly-") && name.size() == 15 && name[11] == '-' && name[12] == 'W') {
    const auto year = Number(name.substr(7, 4));
    const auto week = Number(name.substr(13, 2));
    if (!year || !week || *week < 1 || *week > 53) return unknown;
    // Only weeks that exist: week 53 is in some years only.
    using namespace std::chrono;
    // 4 January always lies in ISO week 1, so the Monday of its week is where the counting starts.
    const sys_days jan4{std::chrono::year{static_cast<int>(*year)} / January / 4};
    const sys_days monday = jan4 - days{static_cast<int>(weekday{jan4}.iso_encoding()) - 1} + days{(*week - 1) * 7};
    // Week 53 of 2021 would start on 2022-01-03, which WeeklyBoard names weekly-2022-W01, so the
    // names differ and it is refused.
    if (WeeklyBoard(monday) != name) return unknown;
    return std::string(name);
  }
  return unknown;
}

// The account id goes last, so that ParseCursor can take everything after the second dot as the
// id.
std::string Boards::Cursor(const BoardKey& key) {
  return Secrets::Base64Url(fmt::format("{}.{}.{}", key.score, key.at, key.accountId));
}

std::optional<BoardKey> Boards::ParseCursor(std::string_view text) {
  if (text.size() > 200) return std::nullopt;
  const auto raw = FromBase64Url(text);
  if (!raw) return std::nullopt;
  const auto a = raw->find('.');
  // Without a first dot `b` becomes npos too, so the next test catches either dot missing.
  const auto b = a == std::string::npos ? a : raw->find('.', a + 1);
  if (b == std::string::npos) return std::nullopt;
  const auto score = Number(std::string_view(*raw).substr(0, a));
  const auto at = Number(std::string_view(*raw).substr(a + 1, b - a - 1));
  if (!score || !at) return std::nullopt;
  return BoardKey{*score, *at, raw->substr(b + 1)};
}

Result<BoardView> Boards::Top(Transaction& tx, std::string_view name, int limit,
                              const std::optional<std::string>& cursor) const {
  auto board = Resolve(name);
  if (!board) return board.Err();
  if (limit < 1 || limit > MaxPage) return MakeError(ErrorCode::BadRequest, "limit must be 1 to 100.");
  std::optional<BoardKey> after;
  if (cursor) {
    after = ParseCursor(*cursor);
    if (!after) return MakeError(ErrorCode::BadRequest, "The cursor is not one this board gave.");
  }
  // One row more than asked tells whether there is a next page.
  auto slice = tx.BoardPage(*board, after, limit + 1);
  BoardView view;
  view.board = *board;
  const bool more = slice.rows.size() > static_cast<std::size_t>(limit);
  // The extra row goes before the cursor is made, so the next page starts with that very row. A
  // limit of 10 fetches 11 rows, and the cursor holds the tenth's key. As limit is at least 1, a
  // row always remains for back().
  if (more) slice.rows.pop_back();
  if (more) view.next = Cursor(slice.rows.back().key);
  // This comes after the cursor, since Ranked takes the rows away.
  view.entries = Ranked(std::move(slice));
  return view;
}

Result<BoardView> Boards::AroundMe(Transaction& tx, std::string_view name, std::string_view accountId, int count) const {
  auto board = Resolve(name);
  if (!board) return board.Err();
  if (count < 1 || count > MaxAround) return MakeError(ErrorCode::BadRequest, "count must be 1 to 50.");
  auto slice = tx.BoardAround(*board, accountId, count);
  return AroundView(std::move(*board), std::move(slice));
}

BoardView Boards::AroundView(std::string board, std::optional<BoardSlice> slice) {
  BoardView view;
  view.board = std::move(board);
  // No slice is not an error: the view then has the board's name and no entries.
  if (slice) view.entries = Ranked(std::move(*slice));
  return view;
}

// Must keep the same limits as AroundMe, which checks them itself.
bool Boards::TakesAround(std::string_view board, int count) const {
  return count >= 1 && count <= MaxAround && Resolve(board);
}

}  // namespace server
