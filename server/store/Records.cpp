/*
 * Puts board rows into the one order that pages and ranks rely on, finds a row by its key, and
 * turns run statuses into text.
 */
#include "server/store/Records.h"

#include <algorithm>
#include <tuple>

namespace server {

const char* RunStatusName(RunStatus status) {
  switch (status) {
    case RunStatus::Pending: return "pending";
    case RunStatus::Verified: return "verified";
    case RunStatus::Rejected: return "rejected";
  }
  return "pending";
}

// The scores are swapped between the tuples, so the higher one comes first: 900 against 700
// compares 700 < 900, which is true.
bool InBoardOrder(const BoardKey& a, const BoardKey& b) {
  return std::tie(b.score, a.at, a.accountId) < std::tie(a.score, b.at, b.accountId);
}

void SortInBoardOrder(std::vector<BoardRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const BoardRow& a, const BoardRow& b) { return InBoardOrder(a.key, b.key); });
}

std::size_t RowOf(const std::vector<BoardRow>& rows, const BoardKey& key) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const BoardRow& r) {
    return r.key.score == key.score && r.key.at == key.at && r.key.accountId == key.accountId;
  });
  return static_cast<std::size_t>(it - rows.begin());
}

}  // namespace server
