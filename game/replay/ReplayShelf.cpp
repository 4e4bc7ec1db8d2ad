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
  lastFile_ = std::make_unique<engine::JsonFileStore>(ReplayFile(folder, LastFileName, "The last run's replay"),
                                                      [this] { return last_ ? last_->ToDocument() : nlohmann::json(); });
  bestFile_ = std::make_unique<engine::JsonFileStore>(ReplayFile(folder, BestFileName, "The best run's replay"),
                                                      [this] { return best_ ? best_->ToDocument() : nlohmann::json(); });
  if (!writable_) lastFile_->KeepChangesInMemory();
}

void ReplayShelf::LoadBestOnce() {
  if (bestLoaded_) return;
  bestLoaded_ = true;
  using Decoding = engine::JsonFileStore::Decoding;
  bestFile_->Load([this](const nlohmann::json& document) {
    std::string error;
    auto replay = Replay::FromDocument(document, error);
    if (!replay) return Decoding::Damaged(error);
    // Never the numbers: the log does not show the stored score.
    if (const auto ceiling = ceiling_ ? ceiling_() : std::nullopt; ceiling && replay->score > *ceiling)
      return Decoding::Damaged("it claims a higher score than the protected best score, which no run of this player has");
    best_ = std::move(replay);
    return Decoding::Whole();
  });
  // What is there is read either way; a run that may not write keeps its own in memory.
  if (!writable_) bestFile_->KeepChangesInMemory();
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
  last_ = replay;
  lastFile_->MarkChanged();
  if (mayBeBest && (!best_ || replay.score > best_->score)) {
    best_ = replay;
    bestFile_->MarkChanged();
  }
}

// Both files are tried even when the first fails; a failure has said so in the log.
bool ReplayShelf::Flush() {
  const bool last = lastFile_->Flush();
  return bestFile_->Flush() && last;
}

bool ReplayShelf::FlushIfDirty() {
  const bool last = lastFile_->FlushIfDirty();
  return bestFile_->FlushIfDirty() && last;
}

}  // namespace dropshaft
