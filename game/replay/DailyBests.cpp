#include "game/replay/DailyBests.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "game/replay/RunSeeds.h"

namespace dropshaft {

DailyBests::DailyBests(std::filesystem::path folder, bool writable) {
  engine::JsonFileStoreDef def;
  def.folder = std::move(folder);
  def.fileName = FileName;
  def.title = "The daily bests";
  def.fallback = "they start again from none";
  def.maxBytes = MaxFileBytes;
  def.maxDepth = 4;
  writable_ = writable && !def.folder.empty();
  file_ = std::make_unique<engine::JsonFileStore>(std::move(def), [this] {
    return nlohmann::json{{"version", 1}, {"best", best_}};
  });
}

void DailyBests::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  using Decoding = engine::JsonFileStore::Decoding;
  file_->Load([this](const nlohmann::json& doc) {
    if (!doc.is_object() || !doc.contains("best") || !doc["best"].is_object())
      return Decoding::Damaged("not a list of daily bests");
    std::size_t dropped = 0;
    for (const auto& [date, score] : doc["best"].items()) {
      const bool whole = score.is_number_integer() && score.get<std::int64_t>() >= 0 &&
                         score.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
      if (!ParseDate(date) || !whole) {
        ++dropped;
        continue;
      }
      best_[date] = static_cast<int>(score.get<std::int64_t>());
    }
    if (dropped > 0) return Decoding::Partly(std::to_string(dropped) + " entries that are no date and score");
    return Decoding::Whole();
  });
  // What is there is read either way; a run that may not write keeps its own in memory.
  if (!writable_) file_->KeepChangesInMemory();
}

std::optional<int> DailyBests::Best(const std::string& date) {
  LoadOnce();
  const auto it = best_.find(date);
  if (it == best_.end()) return std::nullopt;
  return it->second;
}

bool DailyBests::Offer(const std::string& date, int score) {
  LoadOnce();
  const auto it = best_.find(date);
  if (it != best_.end() && it->second >= score) return false;
  best_[date] = score;
  // Dates sort as text; the oldest go first.
  while (best_.size() > KeptDays) best_.erase(best_.begin());
  file_->MarkChanged();
  return true;
}

}  // namespace dropshaft
