#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/replay/Replay.h"

namespace dropshaft {

// The two replays the game keeps in its data folder: the last run's
// ("last-run.json", replaced after every run) and the best run's
// ("best-run.json", replaced only by a run of a higher score). Both are
// written atomically. A damaged best replay counts as none, so the next run
// replaces it; it is moved aside first, never deleted.
//
// Without a folder (or with one that cannot be written) nothing is written
// and the last and best of this process are kept in memory.
class ReplayShelf {
 public:
  static constexpr const char* LastFileName = "last-run.json";
  static constexpr const char* BestFileName = "best-run.json";

  ReplayShelf() = default;
  ReplayShelf(std::filesystem::path folder, bool writable);

  // Keeps `replay` as the last run, and (when it `mayBeBest`: a run of the
  // player's own shaft) as the best when it scores higher than the best
  // kept. Failures are logged; the run itself is not lost from memory.
  void Keep(const Replay& replay, bool mayBeBest = true);

  // The best run's score, when a best replay exists.
  std::optional<int> BestScore();
  // The best run's replay, or nothing with `error`.
  std::optional<Replay> Best(std::string& error);

 private:
  void LoadBestOnce();

  std::filesystem::path folder_;
  bool writable_ = false;
  bool bestLoaded_ = false;
  std::optional<Replay> best_;
};

}  // namespace dropshaft
