#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/JsonFileStore.h"

namespace dropshaft {

// The best score of each day's daily shaft, in "daily.json" in the data
// folder: {"version": 1, "best": {"YYYY-MM-DD": score, ...}}. Kept apart
// from the protected best score on purpose: a daily run never changes that
// one, and the leaderboard never hears of it. The latest KeptDays dates are
// kept. A JsonFileStore: written atomically, a damaged file moved aside
// (entries that are no date and score are dropped, the rest kept), by the
// engine's persistence (Flush, FlushIfDirty) at the end of the frame of a
// new best and before the game is left. Without a folder this run may
// write, the bests live in memory.
class DailyBests {
 public:
  static constexpr const char* FileName = "daily.json";
  static constexpr std::size_t KeptDays = 62;
  static constexpr std::size_t MaxFileBytes = 64u << 10;

  DailyBests() : DailyBests({}, false) {}
  DailyBests(std::filesystem::path folder, bool writable);

  std::optional<int> Best(const std::string& date);
  // Stores `score` as the date's best when it beats the one kept, to be
  // written at the next flush; true then.
  bool Offer(const std::string& date, int score);

  // Writes the bests if they changed; false when they could not be written
  // (which the log has said).
  bool Flush() { return file_->Flush(); }
  // Like Flush, but after a failed write it waits for the next change.
  bool FlushIfDirty() { return file_->FlushIfDirty(); }

 private:
  void LoadOnce();

  std::unique_ptr<engine::JsonFileStore> file_;
  bool writable_ = false;
  bool loaded_ = false;
  std::map<std::string, int> best_;
};

}  // namespace dropshaft
