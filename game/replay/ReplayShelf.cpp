#include "game/replay/ReplayShelf.h"

#include <nlohmann/json.hpp>

namespace dropshaft {
namespace {

engine::JsonFileStoreDef ReplayFile(const std::filesystem::path& folder, const char* name, const char* title) {
  engine::JsonFileStoreDef def;
  def.folder = folder;
  def.fileName = name;
  def.title = title;
  def.fallback = "it counts as none";
  def.maxBytes = Replay::MaxFileBytes;
  def.maxDepth = Replay::MaxDepth;
  return def;
}

}  // namespace

ReplayShelf::ReplayShelf(std::filesystem::path folder, bool writable) : writable_(writable && !folder.empty()) {
  // Written straight out as text: a replay is mostly its channels' texts,
  // which a document would copy and then read again for escapes.
  const auto text = [](const std::optional<Replay>& replay) {
    return engine::JsonFileStore::TextEncoder{[&replay] { return replay ? replay->ToStoreText() : "null\n"; }};
  };
  lastFile_ = std::make_unique<engine::JsonFileStore>(ReplayFile(folder, LastFileName, "The last run's replay"), text(last_));
  bestFile_ = std::make_unique<engine::JsonFileStore>(ReplayFile(folder, BestFileName, "The best run's replay"), text(best_));
  if (!writable_) lastFile_->KeepChangesInMemory();
}

void ReplayShelf::LoadBestOnce(const Player* play) {
  if (bestLoaded_) return;
  bestLoaded_ = true;
  using Decoding = engine::JsonFileStore::Decoding;
  bestFile_->Load([this](const nlohmann::json& document) {
    std::string error;
    auto replay = Replay::FromDocument(document, error);
    if (!replay) return Decoding::Damaged(error);
    best_ = std::move(replay);
    bestScore_ = best_->score;
    return Decoding::Whole();
  });
  // Played once the document has gone, so that a long run's input is not
  // held as text and as a tape at once while it plays.
  if (play != nullptr && best_) {
    const RunReport played = (*play)(*best_);
    if (played != best_->result || played.score != best_->score) {
      best_.reset();
      // Never the numbers: the log does not show the stored score.
      bestFile_->SetAsideLoaded("its input does not play out as the file claims");
    } else {
      bestScore_ = played.score;
    }
  }
  // What is there is read either way; a run that may not write keeps its own in memory.
  if (!writable_) bestFile_->KeepChangesInMemory();
}

void ReplayShelf::PlayStoredBest(const Player& play) { LoadBestOnce(&play); }

void ReplayShelf::CheckCeilingOnce() {
  LoadBestOnce();
  if (ceilingChecked_ || !best_) return;
  const auto ceiling = ceiling_ ? ceiling_() : std::nullopt;
  if (!ceiling) return;  // not known yet: asked again at the next use
  ceilingChecked_ = true;
  if (bestScore_ <= *ceiling) return;
  // Never the numbers: the log does not show the stored score.
  best_.reset();
  bestFile_->SetAsideLoaded("it claims a higher score than the protected best score, which no run of this player has");
}

std::optional<int> ReplayShelf::BestScore() {
  CheckCeilingOnce();
  if (!best_) return std::nullopt;
  return bestScore_;
}

std::optional<Replay> ReplayShelf::Best(std::string& error) {
  CheckCeilingOnce();
  if (!best_) error = "no best run has been recorded yet";
  return best_;
}

void ReplayShelf::Keep(const Replay& replay, bool mayBeBest) {
  CheckCeilingOnce();
  last_ = replay;
  lastFile_->MarkChanged();
  // A new run is recorded as it played here: its score is what it did.
  if (mayBeBest && (!best_ || replay.score > bestScore_)) {
    best_ = replay;
    bestScore_ = replay.score;
    bestFile_->MarkChanged();
  }
}

// Both files are tried even when the first fails; a failure has said so in the log.
bool ReplayShelf::Flush() {
  const bool last = lastFile_->Flush();
  return bestFile_->Flush() && last;
}

void ReplayShelf::KeepChangesInMemory() {
  writable_ = false;
  lastFile_->KeepChangesInMemory();
  if (bestLoaded_) bestFile_->KeepChangesInMemory();
}

bool ReplayShelf::FlushIfDirty() {
  const bool last = lastFile_->FlushIfDirty();
  return bestFile_->FlushIfDirty() && last;
}

}  // namespace dropshaft
