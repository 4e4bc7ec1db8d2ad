/*
 * Keeps a best score per date together with the order in which the dates were last played. Best
 * and Offer first call LoadOnce, which reads and filters the file; Offer then updates both lists
 * and marks the file changed, leaving the write to a later flush. best_ and played_ must hold the
 * same dates, since Played uses the front of played_ to decide which best to drop.
 */
#include "game/replay/DailyBests.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "game/replay/RunSeeds.h"

namespace dropshaft {

DailyBests::DailyBests(std::filesystem::path folder, bool writable, Today today) : today_(std::move(today)) {
  engine::JsonFileStoreDef def;
  def.folder = std::move(folder);
  def.fileName = FileName;
  def.title = "The daily bests";
  def.fallback = "they start again from none";
  def.maxBytes = MaxFileBytes;
  def.maxDepth = 4;
  // Has to be worked out before def is moved from below. The callback there captures this, so the
  // object must stay at its address while file_ can write.
  writable_ = writable && !def.folder.empty();
  file_ = std::make_unique<engine::JsonFileStore>(std::move(def), [this] {
    return nlohmann::json{{"version", 1}, {"best", best_}, {"played", played_}};
  });
}

// Text that is no date counts as after tomorrow, so callers refuse both with one test. If today is
// the 10th, the 11th passes and the 12th does not.
bool DailyBests::AfterTomorrow(const std::string& date) const {
  const auto day = ParseDate(date);
  return !day || std::chrono::sys_days(*day) > std::chrono::sys_days(today_()) + std::chrono::days(1);
}

void DailyBests::Played(const std::string& date) {
  played_.erase(std::remove(played_.begin(), played_.end(), date), played_.end());
  played_.push_back(date);
  while (played_.size() > KeptDays) {
    best_.erase(played_.front());
    played_.erase(played_.begin());
  }
}

void DailyBests::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  using Decoding = engine::JsonFileStore::Decoding;
  file_->Load([this](const nlohmann::json& doc) {
    if (!doc.is_object() || !doc.contains("best") || !doc["best"].is_object())
      return Decoding::Damaged("not a list of daily bests");
    if (doc.contains("played") && !doc["played"].is_array()) return Decoding::Damaged("not a list of daily bests");
    std::size_t dropped = 0;
    std::map<std::string, int> best;
    for (const auto& [date, score] : doc["best"].items()) {
      // An unsigned number too big for 64 signed bits turns negative in get and fails the first
      // bound; 3.0 is no integer and is dropped too.
      const bool whole = score.is_number_integer() && score.get<std::int64_t>() >= 0 &&
                         score.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
      if (!ParseDate(date) || !whole || AfterTomorrow(date)) {
        ++dropped;
        continue;
      }
      best[date] = static_cast<int>(score.get<std::int64_t>());
    }
    // The order of play: dates the file does not place come first (a file
    // from before the order was kept), in the dates' order; then the
    // played ones, each where it was last played.
    std::vector<std::string> order;
    std::vector<std::string> placed;
    if (doc.contains("played"))
      for (const auto& date : doc["played"])
        if (date.is_string() && best.count(date.get<std::string>()) > 0) placed.push_back(date.get<std::string>());
    for (const auto& [date, score] : best)
      if (std::find(placed.begin(), placed.end(), date) == placed.end()) order.push_back(date);
    // Must come before the calls to Played, which erase from best_ when there are too many dates.
    // With bests for days 1, 2 and 3 and "played" holding 3, 1, played_ becomes 2, 3, 1.
    best_ = std::move(best);
    for (const std::string& date : order) Played(date);
    for (const std::string& date : placed) Played(date);
    if (dropped > 0)
      return Decoding::Partly(std::to_string(dropped) + " entries that are no date and score, or dates after tomorrow");
    return Decoding::Whole();
  });
  // What is there is read either way; a run that may not write keeps its own in memory.
  if (!writable_) file_->KeepChangesInMemory();
}

// Before the load only the flag changes, and LoadOnce passes it on to file_ once the stored bests
// are read.
void DailyBests::KeepChangesInMemory() {
  writable_ = false;
  if (loaded_) file_->KeepChangesInMemory();
}

std::optional<int> DailyBests::Best(const std::string& date) {
  LoadOnce();
  const auto it = best_.find(date);
  if (it == best_.end()) return std::nullopt;
  return it->second;
}

bool DailyBests::Offer(const std::string& date, int score) {
  LoadOnce();
  if (AfterTomorrow(date)) return false;
  const auto it = best_.find(date);
  const bool better = it == best_.end() || it->second < score;
  if (better) best_[date] = score;
  Played(date);
  // Marked even when the best stands, because the order of play has changed and is stored too.
  file_->MarkChanged();
  return better;
}

}  // namespace dropshaft
