#include "engine/prefs/PrefsStore.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <limits>

#include "engine/base/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/Utf8Text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Whether a JSON value is one that we write for an int.
bool AsInt32(const Json& v, std::int32_t& out) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(i);
    return true;
  }
  return false;
}

std::string CleanText(std::string_view text, const char* what) {
  if (Utf8Text::IsValid(text)) return std::string(text);
  Log::WarningFormat("A preference {0} was not valid UTF-8; the invalid bytes were replaced.", what);
  return Utf8Text::Repaired(text);
}

}  // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::PrefsStore(std::filesystem::path folder)
    : mode_(Mode::File), folder_(std::move(folder)), file_(folder_ / FileName) {
  Load();
}

void PrefsStore::Load() {
  std::string text, error;
  AtomicFile::RemoveStaleTemporaries(file_);
  switch (AtomicFile::Read(file_, text, error)) {
    case AtomicFile::ReadStatus::Missing:
      return;
    case AtomicFile::ReadStatus::Failed:
      mode_ = Mode::ReadOnlyFailure;
      Log::ErrorFormat(
          "The preference store {0} could not be read ({1}). The game starts from defaults and will not "
          "write over that file in this run.",
          file_.string(), error);
      return;
    case AtomicFile::ReadStatus::Ok:
      break;
  }

  Json doc;
  std::string problem;
  try {
    doc = Json::parse(text);
    if (!doc.is_object()) problem = "not a JSON object";
  } catch (const Json::parse_error& e) {
    // Not e.what(): it quotes the file's text, which may hold player data.
    problem = fmt::format("not valid JSON, stopped at byte {}", e.byte);
  } catch (const Json::exception&) {
    problem = "not valid JSON";
  }

  std::size_t dropped = 0;
  if (problem.empty()) {
    for (const auto& [key, value] : doc.items()) {
      std::int32_t i = 0;
      if (AsInt32(value, i)) {
        values_.emplace(key, i);
      } else if (value.is_string()) {
        values_.emplace(key, value.get<std::string>());
      } else {
        ++dropped;
      }
    }
    if (dropped == 0) return;
  }

  const auto aside = AtomicFile::MoveAside(file_, error);
  if (!aside) {
    mode_ = Mode::ReadOnlyFailure;
    values_.clear();
    Log::ErrorFormat(
        "The preference store {0} is damaged and could not be moved aside ({1}). The game starts from "
        "defaults and will not write over that file in this run.",
        file_.string(), error);
    return;
  }
  if (!problem.empty()) {
    Log::WarningFormat(
        "The preference store {0} is damaged ({1}); it was moved to {2} and the game starts from "
        "defaults.",
        file_.string(), problem, aside->string());
    return;
  }
  // Write the good entries back now rather than at the next change, so the
  // main file is whole again even if the game stops before then.
  dirty_ = true;
  Log::WarningFormat(
      "The preference store {0} held {1} entries that are neither an integer nor a text; they were "
      "dropped, the other entries were kept, and the original file was moved to {2}.",
      file_.string(), dropped, aside->string());
}

bool PrefsStore::HasKey(std::string_view key) const {
  if (!Utf8Text::IsValid(key)) return values_.count(Utf8Text::Repaired(key)) > 0;
  return values_.find(key) != values_.end();
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const auto it = Utf8Text::IsValid(key) ? values_.find(key) : values_.find(Utf8Text::Repaired(key));
  if (it == values_.end()) return defaultValue;
  const auto* i = std::get_if<std::int32_t>(&it->second);
  return i != nullptr ? *i : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = Utf8Text::IsValid(key) ? values_.find(key) : values_.find(Utf8Text::Repaired(key));
  if (it == values_.end()) return std::string(defaultValue);
  const auto* s = std::get_if<std::string>(&it->second);
  return s != nullptr ? *s : std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, CleanText(value, "text"));
}

void PrefsStore::Put(std::string_view key, Value value) {
  std::string k = CleanText(key, "key");
  const auto it = values_.find(k);
  if (it != values_.end()) {
    if (it->second == value) return;  // unchanged: nothing to write
    it->second = std::move(value);
  } else {
    values_.emplace(std::move(k), std::move(value));
  }
  dirty_ = true;
  changedSinceFailure_ = true;
}

void PrefsStore::DeleteKey(std::string_view key) {
  const auto it = Utf8Text::IsValid(key) ? values_.find(key) : values_.find(Utf8Text::Repaired(key));
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
  changedSinceFailure_ = true;
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
  changedSinceFailure_ = true;
}

bool PrefsStore::Flush() {
  if (mode_ == Mode::Memory) {
    dirty_ = false;
    return true;
  }
  if (mode_ == Mode::ReadOnlyFailure) return false;  // said so once, at load
  if (!dirty_) return true;

  changedSinceFailure_ = false;
  std::string error;
  bool ok = DataFolder::Ensure(folder_, error);
  if (ok) {
    Json doc = Json::object();
    // Not a structured binding: clang before 16 cannot capture one.
    for (const auto& entry : values_) {
      const std::string& key = entry.first;
      std::visit([&doc, &key](const auto& v) { doc[key] = v; }, entry.second);
    }
    // Every text was checked when set, so dump cannot meet invalid UTF-8;
    // the replace handler is only a guard that it never throws.
    ok = AtomicFile::Write(file_, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", error);
  }
  if (!ok) {
    if (!lastWriteFailed_) {
      Log::ErrorFormat(
          "The preference store cannot be saved to {0} ({1}). Changes are kept in memory for this run.",
          file_.string(), error);
    }
    lastWriteFailed_ = true;
    return false;
  }
  if (lastWriteFailed_) Log::InfoFormat("The preference store is saved to {0} again.", file_.string());
  lastWriteFailed_ = false;
  dirty_ = false;
  return true;
}

bool PrefsStore::FlushIfDirty() {
  if (!dirty_) return true;
  if (lastWriteFailed_ && !changedSinceFailure_) return false;
  return Flush();
}

}  // namespace engine
