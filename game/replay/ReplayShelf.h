#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/JsonFileStore.h"
#include "game/replay/Replay.h"

namespace dropshaft {

// The two replays the game keeps in its data folder: the last run's
// ("last-run.json", replaced after every run) and the best run's
// ("best-run.json", replaced only by a run of a higher score). Each is a
// JsonFileStore (atomic writes; a damaged file is moved aside, never
// deleted, and counts as none) with the replay format's own limits.
//
// Without a folder, or with one this run may not write (read-only, or held
// by another copy of the game), nothing is written and the last and best of
// this process are kept in memory. The best is read from its file at first use.
//
// The files are written by the engine's persistence (Flush, FlushIfDirty),
// at the end of the frame in which a run was kept, and before the game is
// left; the shelf never writes on its own.
class ReplayShelf {
 public:
  static constexpr const char* LastFileName = "last-run.json";
  static constexpr const char* BestFileName = "best-run.json";

  ReplayShelf() : ReplayShelf({}, false) {}
  ReplayShelf(std::filesystem::path folder, bool writable);

  // The highest score a best run of this player can have: the protected
  // best, which every run of the player's own shaft has stored (one score
  // per run). A best-run.json that claims more is a file that lies; it is
  // moved aside like a damaged one, with one line, and counts as none, so
  // it can never keep a real best run out. Set before the first use; with
  // none set, or when it gives nothing, a file's claim is taken as it is.
  using Ceiling = std::function<std::optional<int>()>;
  void SetTrustedCeiling(Ceiling ceiling) { ceiling_ = std::move(ceiling); }

  // Plays a replay headless and reports what it did (PlayReplay).
  using Player = std::function<RunReport(const Replay&)>;
  // Reads best-run.json now and plays it: a file whose input does not play
  // out as it claims is moved aside with one line and counts as none; the
  // best run's score is from then on the score it played out to, never its
  // claim. Playing resets the process's values, so this is called before a
  // game sets its own, and before any other use of the shelf. Without it the
  // file's claim is taken as it is (a process that plays nothing).
  void PlayStoredBest(const Player& play);

  // Keeps `replay` as the last run, and (when it `mayBeBest`: a run of the
  // player's own shaft) as the best when it scores higher than the best
  // kept, to be written at the next flush. Failures are logged then; the run
  // itself is not lost from memory.
  void Keep(const Replay& replay, bool mayBeBest = true);

  // Writes the replays that changed; false when one could not be written.
  bool Flush();
  // Like Flush, but after a failed write a file waits for its next change.
  bool FlushIfDirty();
  bool Dirty() const { return lastFile_->Dirty() || bestFile_->Dirty(); }
  // Writes nothing more: the replays live in memory from now on (the best
  // is still read, when it has not been yet).
  void KeepChangesInMemory();

  // The best run's score, when a best replay exists.
  std::optional<int> BestScore();
  // The best run's replay, or nothing with `error`.
  std::optional<Replay> Best(std::string& error);

 private:
  void LoadBestOnce(const Player* play = nullptr);
  // The protected best is known only once the game has loaded its settings:
  // checked at the first use after that.
  void CheckCeilingOnce();

  bool writable_ = false;
  std::unique_ptr<engine::JsonFileStore> lastFile_;
  std::unique_ptr<engine::JsonFileStore> bestFile_;
  bool bestLoaded_ = false;
  bool ceilingChecked_ = false;
  int bestScore_ = 0;  // the best's verified score (its claim when it was not played)
  Ceiling ceiling_;
  std::optional<Replay> last_;
  std::optional<Replay> best_;
};

}  // namespace dropshaft
