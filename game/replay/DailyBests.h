#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/JsonFileStore.h"
#include "game/replay/RunSeeds.h"

namespace dropshaft {

// The best score of each day's daily shaft, in "daily.json" in the data
// folder: {"version": 1, "best": {"YYYY-MM-DD": score, ...}, "played":
// ["YYYY-MM-DD", ...]}, "played" holding the dates in the order they were
// last played, the latest last (a file without it, from before, is read in
// the dates' order). Kept apart from the protected best score on purpose: a
// daily run never changes that one, and the leaderboard never hears of it.
// The KeptDays dates played most recently are kept, however old the dates
// themselves; a date after tomorrow (UTC) is no day anyone has played yet,
// so it is neither kept nor read. A JsonFileStore: written atomically, a
// damaged file moved aside (an object naming a key twice is damaged;
// entries that are no date and score, or a date after tomorrow, are
// dropped, the rest kept), by the engine's persistence (Flush, FlushIfDirty)
// at the end of the frame of a daily run's end and before the game is left.
// Without a folder this run may write, the bests live in memory.
class DailyBests {
 public:
  static constexpr const char* FileName = "daily.json";
  static constexpr std::size_t KeptDays = 62;
  static constexpr std::size_t MaxFileBytes = 64u << 10;

  using Today = std::function<std::chrono::year_month_day()>;

  DailyBests() : DailyBests({}, false) {}
  // `today` gives the current UTC date (tests set their own).
  DailyBests(std::filesystem::path folder, bool writable, Today today = TodayUtc);

  std::optional<int> Best(const std::string& date);
  // The date was played and scored `score`: it becomes the most recently
  // played date, and `score` its best when it beats the one kept, to be
  // written at the next flush; true when the best changed. A date after
  // tomorrow is ignored (false).
  bool Offer(const std::string& date, int score);

  // Writes the bests if they changed; false when they could not be written
  // (which the log has said).
  bool Flush() { return file_->Flush(); }
  // Like Flush, but after a failed write it waits for the next change.
  bool FlushIfDirty() { return file_->FlushIfDirty(); }
  bool Dirty() const { return file_->Dirty(); }
  // Writes nothing more: the bests live in memory from now on (what is
  // stored is still read, when it has not been yet).
  void KeepChangesInMemory();

 private:
  void LoadOnce();

  std::unique_ptr<engine::JsonFileStore> file_;
  bool writable_ = false;
  bool loaded_ = false;
  // A date is played now: it goes to the end of played_, and the dates
  // played longest ago go while more than KeptDays are kept.
  void Played(const std::string& date);
  bool AfterTomorrow(const std::string& date) const;

  Today today_;
  std::map<std::string, int> best_;
  std::vector<std::string> played_;  // the dates of best_, least recently played first
};

}  // namespace dropshaft
