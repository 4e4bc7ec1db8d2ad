/*
 * Keeps preferences in a sorted map and converts that map to and from one flat JSON object. The
 * file object calls back into Decode when it loads and into Encode for the document to write; the
 * setters change only the map and mark the file changed, so several changes can share one write.
 * Keys pass through the same UTF-8 repair when stored and when looked up, which lets an invalid
 * key still find its entry.
 */
#include "engine/prefs/PrefsStore.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <limits>

#include "engine/base/Log.h"
#include "engine/prefs/Utf8Text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Whether a JSON value is one that we write for an int.
bool AsInt32(const Json& v, std::int32_t& out) {
  // The unsigned case must come first, because is_number_integer is true for unsigned values too:
  // 18446744073709551615 read as int64 would turn into -1 and pass the range check below.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  // Negative numbers from a parsed file arrive here: -2147483648 is accepted, -2147483649 is not.
  // A number with a fraction part, even 3.0, is a float and falls through to false.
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

JsonFileStoreDef PrefsFile(std::filesystem::path folder) {
  return {.folder = std::move(folder),
          .fileName = std::string(PrefsStore::FileName),
          .title = "The preference store",
          .fallback = "the game starts from defaults"};
}

}  // namespace

PrefsStore::PrefsStore() : PrefsStore(std::filesystem::path()) {}

PrefsStore::PrefsStore(std::filesystem::path folder)
    : file_(PrefsFile(std::move(folder)), [this] { return Encode(); }) {
  // Both callbacks capture `this`, so the store has to stay at one address for as long as file_
  // may call them.
  file_.Load([this](const Json& document) { return Decode(document); });
}

JsonFileStore::Decoding PrefsStore::Decode(const Json& document) {
  if (!document.is_object()) return JsonFileStore::Decoding::Damaged("not a JSON object");
  // Filled aside and moved in at the end, so a load replaces the map as a whole rather than
  // merging into it.
  Values values;
  std::size_t dropped = 0;
  for (const auto& [key, value] : document.items()) {
    std::int32_t i = 0;
    if (AsInt32(value, i)) {
      values.emplace(key, i);
    } else if (value.is_string()) {
      values.emplace(key, value.get<std::string>());
    } else {
      ++dropped;
    }
  }
  values_ = std::move(values);
  if (dropped == 0) return JsonFileStore::Decoding::Whole();
  return JsonFileStore::Decoding::Partly(
      fmt::format("held {} entries that are neither an integer nor a text, which were dropped", dropped));
}

Json PrefsStore::Encode() const {
  Json doc = Json::object();
  // Not a structured binding: clang before 16 cannot capture one.
  for (const auto& entry : values_) {
    const std::string& key = entry.first;
    // The variant's held type picks the JSON type, so AsInt32 and is_string in Decode bring back
    // the same alternative.
    std::visit([&doc, &key](const auto& v) { doc[key] = v; }, entry.second);
  }
  return doc;
}

bool PrefsStore::HasKey(std::string_view key) const {
  // A valid key is searched as a view, without building a string. An invalid one is repaired
  // first, as Put did when storing it; keys that differ only in their invalid bytes therefore name
  // the same entry.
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
    // Variants compare the held type before the value, so replacing the number 1 with the text "1"
    // counts as a change.
    if (it->second == value) return;  // unchanged: nothing to write
    it->second = std::move(value);
  } else {
    values_.emplace(std::move(k), std::move(value));
  }
  file_.MarkChanged();
}

void PrefsStore::DeleteKey(std::string_view key) {
  const auto it = Utf8Text::IsValid(key) ? values_.find(key) : values_.find(Utf8Text::Repaired(key));
  // Deleting an absent key leaves the file unmarked, so it causes no write.
  if (it == values_.end()) return;
  values_.erase(it);
  file_.MarkChanged();
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  file_.MarkChanged();
}

}  // namespace engine
