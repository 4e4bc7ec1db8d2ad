#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/replay/DailyBests.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplayShelf.h"
#include "game/replay/RunDirector.h"
#include "game/replay/RunReport.h"

namespace dropshaft {

// What the runs of a process leave behind: the last and the best run's
// replays, each date's daily best, and the --record export. The kept files
// are written by the engine's persistence (Flush, FlushIfDirty: register the
// keeper as a store), never by the keeper on its own; the --record file, an
// export asked for by name, is written at once.
//
// Without a data folder, or with one this process may not write, the runs
// are kept in memory. Main thread only.
class RunKeeper {
 public:
  RunKeeper() : RunKeeper({}, false) {}
  // `recordFile`: every run kept is written there too (the last one stays); empty: none.
  RunKeeper(const std::filesystem::path& dataFolder, bool writable, std::filesystem::path recordFile = {});

  // Plays the stored best run (PlayReplay) and believes only what it played
  // out to. It resets the process's values: call it before the game that
  // uses this keeper sets its own (Game does), before any other call.
  void PlayStoredBest();

  // A run that ended and was recorded: the last run, the best when it is
  // the player's own shaft and scores higher, the date's best when it is a
  // daily run, and the --record file.
  // The run as kept.
  const Replay& Keep(Replay run, RunKind kind);
  // A daily run's score as it is stored, before the run has ended.
  void OfferDaily(const std::string& date, int score) { daily_.Offer(date, score); }

  std::optional<int> DailyBest(const std::string& date) { return daily_.Best(date); }
  // The best run's replay, or nothing with `error`.
  std::optional<Replay> Best(std::string& error) { return shelf_.Best(error); }

  // For the engine's persistence: what changed, or everything that changed
  // whatever failed before.
  bool FlushIfDirty();
  bool Dirty() const { return shelf_.Dirty() || daily_.Dirty(); }
  bool Flush();
  // Writes no kept file more (another copy of the game holds the data
  // folder now): the runs live in memory from now on. A --record file is
  // still written, as asked.
  void KeepChangesInMemory();

  // The last run kept (tests), and the last one written to the --record file.
  const std::optional<Replay>& LastReplay() const { return last_; }
  const std::optional<RunReport>& RecordedRun() const { return recorded_; }
  // A run ended that is kept as no replay (longer than a replay holds): a
  // --record asked for is then not written, a failure like a failed write.
  void NotKept() { recordFailed_ = !recordFile_.empty(); }
  // Whether the last write of the --record file failed (the log said why).
  bool RecordFailed() const { return recordFailed_; }

 private:
  ReplayShelf shelf_;
  DailyBests daily_;
  std::filesystem::path recordFile_;
  std::optional<Replay> last_;
  std::optional<RunReport> recorded_;
  bool recordFailed_ = false;
};

}  // namespace dropshaft
