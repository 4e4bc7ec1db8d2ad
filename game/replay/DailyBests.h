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
// (entries that are no date and score are dropped, the rest kept). Without
// a folder this run may write, the bests live in memory.
class DailyBests {
 public:
  static constexpr const char* FileName = "daily.json";
  static constexpr std::size_t KeptDays = 62;
  static constexpr std::size_t MaxFileBytes = 64u << 10;

  DailyBests() : DailyBests({}, false) {}
  DailyBests(std::filesystem::path folder, bool writable);

  std::optional<int> Best(const std::string& date);
  // Stores `score` as the date's best when it beats the one kept; true then.
  bool Offer(const std::string& date, int score);

 private:
  void LoadOnce();

  std::unique_ptr<engine::JsonFileStore> file_;
  bool writable_ = false;
  bool loaded_ = false;
  std::map<std::string, int> best_;
};

}  // namespace dropshaft
