// The preference store's file reader on arbitrary file contents. Whatever
// the file holds, loading must not crash; the file must stay exactly when
// it is a flat object of int32s and texts (judged here, independently of the
// store), and be moved aside otherwise; every entry that is an int32 or a
// text must read back as it was; and after a flush the written file must
// load again whole: the same entries, nothing moved aside.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "engine/base/Log.h"
#include "fuzz/support/DuplicateKeys.h"
#include "fuzz/support/LogLines.h"
#include "fuzz/support/ScratchFolder.h"
#include "engine/prefs/JsonFileStore.h"
#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using Value = std::variant<std::int32_t, std::string>;

fs::path g_folder;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "PrefsStoreFuzz: %s\n", what);
  std::abort();
}

// Whether arrays and objects nest deeper than `limit` (never more than
// `limit` + 1 calls deep).
bool DeeperThan(const nlohmann::json& v, int limit) {
  if (!v.is_structured()) return false;
  if (limit == 0) return true;
  for (const auto& child : v)
    if (DeeperThan(child, limit - 1)) return true;
  return false;
}

// What the file holds, judged independently of the store: int32 and string
// entries of a top-level object that is within the nesting bound; nothing
// when it is not one. `whole`: every entry is one of those.
std::map<std::string, Value> Expected(const std::string& text, bool& whole) {
  std::map<std::string, Value> out;
  whole = false;
  nlohmann::json doc;
  // JSON text has no NUL byte; the parser would stop at one and call the
  // rest fine.
  if (text.find('\0') != std::string::npos) return out;
  // A store names each key once; a file that does not is damaged.
  if (fuzzing::NamesAKeyTwice(text)) return out;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return out;
  }
  if (!doc.is_object() || DeeperThan(doc, engine::JsonFileStoreDef::DefaultMaxDepth)) return out;
  for (const auto& [key, value] : doc.items()) {
    if (value.is_number_integer()) {
      // Unsigned values beyond int64 are is_number_unsigned and integer too.
      if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
          out.emplace(key, static_cast<std::int32_t>(u));
      } else {
        const auto i = value.get<std::int64_t>();
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
          out.emplace(key, static_cast<std::int32_t>(i));
      }
    } else if (value.is_string()) {
      out.emplace(key, value.get<std::string>());
    }
  }
  whole = out.size() == doc.size();
  return out;
}

void CheckHolds(const engine::PrefsStore& store, const std::map<std::string, Value>& expected) {
  for (const auto& [key, value] : expected) {
    if (!store.HasKey(key)) Fail("an entry of the file was not loaded");
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      if (store.GetInt(key, *i ^ 1) != *i) Fail("an int entry reads back wrong");
    } else if (store.GetString(key, "\x01") != std::get<std::string>(value)) {
      Fail("a text entry reads back wrong");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::Init(engine::LogLevel::Off);
  fuzzing::ScratchFolder::Make("prefs");
  g_folder = fuzzing::ScratchFolder::Path();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::LogCapture log;
  fuzzing::ScratchFolder::Clear();
  {
    std::ofstream out(g_folder / engine::PrefsStore::FileName, std::ios::binary);
    out << text;
  }

  bool whole = false;
  std::map<std::string, Value> expected = Expected(text, whole);
  {
    engine::PrefsStore store(g_folder);
    if (!store.Persistent()) Fail("a readable file turned the store read-only");
    const bool kept = fs::exists(g_folder / engine::PrefsStore::FileName);
    if (kept != whole) Fail(whole ? "a whole store file was moved aside" : "a damaged file was kept");
    if (fuzzing::ScratchFolder::FileCount() != 1) Fail("loading left other than one file");
    CheckHolds(store, expected);
    // A change makes the flush write the whole store.
    store.SetString("fuzz.probe", "probe");
    expected["fuzz.probe"] = std::string("probe");
    if (!store.Flush()) Fail("the flush failed");
  }
  const std::size_t files = fuzzing::ScratchFolder::FileCount();
  engine::PrefsStore again(g_folder);
  CheckHolds(again, expected);
  if (fuzzing::ScratchFolder::FileCount() != files) Fail("the file we wrote was judged damaged and moved aside");
  if (again.Dirty()) Fail("the file we wrote did not load clean");
  if (!fuzzing::EveryLineIsOneLine(log)) Fail("a log line that is not one printable line");
  return 0;
}
