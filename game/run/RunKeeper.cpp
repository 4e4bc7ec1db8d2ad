#include "game/run/RunKeeper.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/profile/ScoreController.h"
#include "game/identity/GameVersion.h"
#include "game/run/PlayReplay.h"

namespace dropshaft {

RunKeeper::RunKeeper(const std::filesystem::path& dataFolder, bool writable, std::filesystem::path recordFile)
    : shelf_(dataFolder, writable), daily_(dataFolder, writable), recordFile_(std::move(recordFile)) {
  // Every run of the player's own shaft stores its score in the protected
  // best, so no true best run scored more than that.
  shelf_.SetTrustedCeiling([]() -> std::optional<int> {
    if (engine::PlayerPrefs::Current() == nullptr) return std::nullopt;
    return ScoreController::Score();
  });
}

void RunKeeper::PlayStoredBest() {
  shelf_.PlayStoredBest([](const Replay& replay) {
    // A run of another version plays out differently here: it cannot be
    // believed, so it plays as nothing, which no kept run claims.
    if (replay.gameVersion != GameVersion) return RunReport{.end = RunEnd::Cut, .check = ~std::uint64_t{0}};
    return PlayReplay(replay);
  });
}

const Replay& RunKeeper::Keep(Replay run, RunKind kind) {
  // A run cut short (the program closed, or a time limit, with a ball in
  // play) stored no score at its end: the protected best and the date's best
  // hold only what a focus or pause store gave them. So it is kept as the
  // last run only; a best replay claiming more than the protected best would
  // be taken for a forged one at the next start.
  const bool ended = run.result.end != RunEnd::Cut;
  if (ended && kind == RunKind::Daily && run.daily) daily_.Offer(*run.daily, run.result.score);
  shelf_.Keep(run, ended && kind == RunKind::Normal);
  if (!recordFile_.empty()) {
    std::string error;
    recordFailed_ = !run.WriteFile(recordFile_, error);
    if (!recordFailed_) {
      recorded_ = run.result;
    } else {
      engine::Log::Error(
          fmt::format("The replay could not be written to {}: {}", engine::OneLine(recordFile_.string()), error));
    }
  }
  last_ = std::move(run);
  return *last_;
}

void RunKeeper::KeepChangesInMemory() {
  shelf_.KeepChangesInMemory();
  daily_.KeepChangesInMemory();
}

bool RunKeeper::FlushIfDirty() {
  const bool shelf = shelf_.FlushIfDirty();
  return daily_.FlushIfDirty() && shelf;
}

bool RunKeeper::Flush() {
  const bool shelf = shelf_.Flush();
  return daily_.Flush() && shelf;
}

}  // namespace dropshaft
