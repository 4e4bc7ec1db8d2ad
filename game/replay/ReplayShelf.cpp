#include "game/replay/ReplayShelf.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/prefs/AtomicFile.h"

namespace dropshaft {

ReplayShelf::ReplayShelf(std::filesystem::path folder, bool writable)
    : folder_(std::move(folder)), writable_(writable && !folder_.empty()) {}

void ReplayShelf::LoadBestOnce() {
  if (bestLoaded_) return;
  bestLoaded_ = true;
  if (folder_.empty()) return;
  const auto path = folder_ / BestFileName;
  std::string error;
  bool missing = false;
  best_ = Replay::ReadFile(path, error, &missing);
  if (best_ || missing) return;
  engine::Log::Warning(fmt::format("The best run's replay {} cannot be read ({}); the next run replaces it.",
                                   path.string(), error));
  if (!writable_) return;
  std::string moveError;
  if (const auto aside = engine::AtomicFile::MoveAside(path, moveError))
    engine::Log::Info(fmt::format("The damaged replay was kept as {}.", aside->string()));
}

std::optional<int> ReplayShelf::BestScore() {
  LoadBestOnce();
  if (!best_) return std::nullopt;
  return best_->score;
}

std::optional<Replay> ReplayShelf::Best(std::string& error) {
  LoadBestOnce();
  if (!best_) error = "no best run has been recorded yet";
  return best_;
}

void ReplayShelf::Keep(const Replay& replay, bool mayBeBest) {
  LoadBestOnce();
  const bool better = mayBeBest && (!best_ || replay.score > best_->score);
  if (better) best_ = replay;
  if (!writable_) return;
  std::string error;
  if (!replay.WriteFile(folder_ / LastFileName, error))
    engine::Log::Warning(fmt::format("The last run's replay could not be written: {}", error));
  if (better && !replay.WriteFile(folder_ / BestFileName, error))
    engine::Log::Warning(fmt::format("The best run's replay could not be written: {}", error));
}

}  // namespace dropshaft
