#include "game/replay/DailyBests.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "game/replay/RunSeeds.h"

namespace dropshaft {
namespace {

// The file's entries, or nothing when it is not a daily file.
std::optional<std::map<std::string, int>> ParseBests(const std::string& text) {
  struct TooDeep {};
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
      if (depth > 3) throw TooDeep{};
      return true;
    });
  } catch (...) {
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("best") || !doc["best"].is_object()) return std::nullopt;
  std::map<std::string, int> out;
  for (const auto& [date, score] : doc["best"].items()) {
    if (!ParseDate(date) || !score.is_number_integer()) return std::nullopt;
    const auto value = score.get<std::int64_t>();
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    out[date] = static_cast<int>(value);
  }
  return out;
}

}  // namespace

DailyBests::DailyBests(std::filesystem::path folder, bool writable)
    : folder_(std::move(folder)), writable_(writable && !folder_.empty()) {}

void DailyBests::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  if (folder_.empty()) return;
  const auto path = folder_ / FileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // none yet
  std::string text(MaxFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  auto parsed = text.size() <= MaxFileBytes ? ParseBests(text) : std::nullopt;
  if (parsed) {
    best_ = std::move(*parsed);
    return;
  }
  engine::Log::Warning(fmt::format("The daily bests {} cannot be read; they start again from none.", path.string()));
  std::string error;
  if (writable_) engine::AtomicFile::MoveAside(path, error);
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
  if (!writable_) return true;
  nlohmann::json doc = {{"version", 1}, {"best", best_}};
  std::string error;
  if (!engine::AtomicFile::Write(folder_ / FileName, doc.dump(1) + "\n", error))
    engine::Log::Warning(fmt::format("The daily best could not be written: {}", error));
  return true;
}

}  // namespace dropshaft
