#include "engine/prefs/JsonFileStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <new>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/UniqueKeys.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Whether arrays and objects in `text` nest deeper than `maxDepth`, counted
// without parsing: exact for any valid JSON, and for text that is not JSON
// the parser rejects it anyway. Checked first, so no parse of a hostile file
// ever builds a deep tree (whose every later walk would recurse as deep).
bool NestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // an escaped character never ends the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return true;
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
  return false;
}

}  // namespace

JsonFileStore::JsonFileStore(JsonFileStoreDef def, Encoder encoder)
    : def_(std::move(def)), encode_(std::move(encoder)) {
  if (!def_.folder.empty()) {
    file_ = def_.folder / def_.fileName;
    mode_ = Mode::File;
  }
}

JsonFileStore::JsonFileStore(JsonFileStoreDef def, TextEncoder encoder) : JsonFileStore(std::move(def), Encoder{}) {
  encodeText_ = std::move(encoder);
}

void JsonFileStore::Load(const Decoder& decode) {
  if (mode_ != Mode::File) return;
  AtomicFile::RemoveStaleTemporaries(file_);
  // Running out of memory here says nothing about the file, so it is kept
  // and left alone, like one that could not be read.
  try {
    std::string text, error;
    switch (AtomicFile::Read(file_, text, error, def_.maxBytes)) {
      case AtomicFile::ReadStatus::Missing: return;
      case AtomicFile::ReadStatus::Rejected: return SetAside(error);
      case AtomicFile::ReadStatus::Failed: return ReadFailed(error);
      case AtomicFile::ReadStatus::Ok: break;
    }
    // JSON text never holds a NUL byte, but the parser takes one as the end
    // of its input: "{}" followed by a NUL and anything at all would load.
    if (const auto nul = text.find('\0'); nul != std::string::npos)
      return SetAside(fmt::format("not valid JSON, a NUL byte at byte {}", nul));
    if (NestsDeeperThan(text, def_.maxDepth))
      return SetAside(fmt::format("nested deeper than {} levels", def_.maxDepth));

    Json document;
    UniqueKeys keys;
    try {
      document = Json::parse(text, keys.Callback());
    } catch (const Json::parse_error& e) {
      // Not e.what(): it quotes the file's text, which may hold player data.
      return SetAside(fmt::format("not valid JSON, stopped at byte {}", e.byte));
    } catch (const Json::exception&) {
      return SetAside("not valid JSON");
    }
    // The parsed document replaces it; a swap gives its memory back, where
    // assigning an empty string would keep the buffer.
    std::string().swap(text);
    if (keys.Duplicated()) return SetAside("not valid as a store, an object names one key twice");

    Decoding decoding;
    try {
      decoding = decode(document);
    } catch (const Json::exception&) {
      decoding = Decoding::Damaged("not in the form this store writes");
    }
    switch (decoding.outcome) {
      case Decoding::Outcome::Whole: return;
      case Decoding::Outcome::Damaged: return SetAside(decoding.note);
      case Decoding::Outcome::Partly: break;
    }
    std::string moveError;
    const auto aside = AtomicFile::MoveAside(file_, moveError);
    if (!aside) {
      mode_ = Mode::ReadFailure;
      Log::ErrorFormat("{0} {1} {2} and could not be moved aside ({3}); what could be read is used, and that "
                       "file will not be written over in this run.",
                       def_.title, OneLine(file_.string()), decoding.note, moveError);
      return;
    }
    // Written back at the first flush rather than at the next change, so
    // the main file is whole again even if the game stops before then.
    MarkChanged();
    Log::WarningFormat("{0} {1} {2}; the rest was kept, and the original file was moved to {3}.", def_.title,
                       OneLine(file_.string()), decoding.note, OneLine(aside->string()));
  } catch (const std::bad_alloc&) {
    ReadFailed("there was not enough memory to load it");
  }
}

void JsonFileStore::SetAside(const std::string& reason) {
  std::string error;
  const auto aside = AtomicFile::MoveAside(file_, error);
  if (!aside) {
    mode_ = Mode::ReadFailure;
    Log::ErrorFormat("{0} {1} is damaged ({2}) and could not be moved aside ({3}); {4}, and that file will not "
                     "be written over in this run.",
                     def_.title, OneLine(file_.string()), reason, error, def_.fallback);
    return;
  }
  Log::WarningFormat("{0} {1} is damaged ({2}); it was moved to {3} and {4}.", def_.title, OneLine(file_.string()), reason,
                     OneLine(aside->string()), def_.fallback);
}

void JsonFileStore::SetAsideLoaded(const std::string& reason) {
  if (mode_ != Mode::File) return;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
  SetAside(reason);
}

void JsonFileStore::ReadFailed(const std::string& reason) {
  mode_ = Mode::ReadFailure;
  Log::ErrorFormat("{0} {1} could not be read ({2}); {3}, and that file will not be written over in this run.",
                   def_.title, OneLine(file_.string()), reason, def_.fallback);
}

void JsonFileStore::MarkChanged() {
  dirty_ = true;
  changedSinceFailure_ = true;
}

void JsonFileStore::KeepChangesInMemory() {
  mode_ = Mode::Memory;
  lastWriteFailed_ = false;
}

bool JsonFileStore::Flush() {
  if (mode_ == Mode::Memory) {
    dirty_ = false;
    return true;
  }
  if (mode_ == Mode::ReadFailure) return false;  // said so once, at load
  if (!dirty_) return true;

  changedSinceFailure_ = false;
  std::string error;
  bool ok = DataFolder::Ensure(def_.folder, error);
  if (ok) {
    try {
      // The owner keeps its texts valid UTF-8; the replace handler only
      // makes sure that dump never throws on one that is not.
      std::string text = encodeText_.text ? encodeText_.text()
                                           : encode_().dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
      if (text.size() > def_.maxBytes) {
        ok = false;
        error = fmt::format("it would be larger than the {} bytes a store may hold", def_.maxBytes);
      } else {
        ok = AtomicFile::Write(file_, text, error);
      }
    } catch (const std::bad_alloc&) {
      ok = false;
      error = "there was not enough memory to write it";
    }
  }
  if (!ok) {
    if (!lastWriteFailed_) {
      Log::ErrorFormat("{0} cannot be saved to {1} ({2}); changes are kept in memory for this run.", def_.title,
                       OneLine(file_.string()), error);
    }
    lastWriteFailed_ = true;
    return false;
  }
  if (lastWriteFailed_) Log::InfoFormat("{0} is saved to {1} again.", def_.title, OneLine(file_.string()));
  lastWriteFailed_ = false;
  dirty_ = false;
  return true;
}

bool JsonFileStore::FlushIfDirty() {
  if (!dirty_) return true;
  if (lastWriteFailed_ && !changedSinceFailure_) return false;
  return Flush();
}

}  // namespace engine
