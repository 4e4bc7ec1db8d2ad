#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The key-value preference store: 32-bit integers and strings under string
// keys, kept in memory and written to one JSON file, "prefs.json", in the
// data folder. The engine owns one and flushes it at the end of every frame
// in which it changed, and on quit, focus loss and pause.
//
// File format: one flat JSON object, key to value; an int is a JSON integer,
// a string a JSON string. Keys are written sorted.
//
// Loading, at construction:
//  - no file: the store starts empty (a fresh install);
//  - a file that is not a JSON object: it is moved aside to
//    "prefs.json.corrupt-<timestamp>" (never deleted), one warning line says
//    so, and the store starts empty;
//  - an object some of whose values are neither a 32-bit integer nor a
//    string: those entries are dropped and the rest are loaded. Such a file was
//    not written by us, so it too is moved aside first (one warning line), and
//    the store is marked dirty so the good entries are written back at once.
//    Judging value by value keeps a player's settings when one entry was
//    edited by hand, and the original stays on disk for inspection;
//  - a file that exists but cannot be read, or cannot be moved aside: one
//    error line, and the store keeps working in memory without ever writing,
//    so a file we could not read is never overwritten.
//
// Writing: Flush writes the whole store atomically (see AtomicFile::Write),
// creating the data folder first if needed. A failure returns false and
// writes one error line; further failures stay quiet until a flush succeeds
// again. The data stays in memory and the store stays dirty, so nothing set
// is lost while the process lives.
//
// Strings and keys are UTF-8; invalid sequences are replaced by U+FFFD when
// set (the file is JSON, which cannot hold them), with one warning line.
//
// Main thread only: there is no locking.
class PrefsStore {
 public:
  static constexpr std::string_view FileName = "prefs.json";

  // An in-memory store, for tests and for runs without a data folder: nothing
  // is read, and Flush succeeds without writing anything.
  PrefsStore();
  // A store backed by <folder>/prefs.json, loaded now. The folder is created
  // at the first flush, not here.
  explicit PrefsStore(std::filesystem::path folder);
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  bool HasKey(std::string_view key) const;
  // The value under `key`, or `defaultValue` when the key is absent or holds
  // the other type.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // Set the key to the value, replacing a value of either type.
  void SetInt(std::string_view key, std::int32_t value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store to its file if anything changed since the last
  // successful write. True when the file now holds the store (or the store is
  // in memory by design); false when writing failed or is disabled. Never
  // throws.
  bool Flush();
  // Whether something changed since the last successful write.
  bool Dirty() const { return dirty_; }
  // The end-of-frame flush: like Flush, but after a failed write it waits for
  // the next change before trying again, so a broken disk costs one attempt
  // per change rather than one per frame. Call Flush on quit, focus loss and
  // pause to retry regardless.
  bool FlushIfDirty();

  // Stops writing to the file: what was loaded stays, later changes live in
  // memory only and Flush succeeds without writing (a data folder that can
  // be read but not written, which the caller has reported once).
  void KeepChangesInMemory() {
    mode_ = Mode::Memory;
    lastWriteFailed_ = false;
  }

  // Whether the store writes to a file at all.
  bool Persistent() const { return mode_ == Mode::File; }
  // <folder>/prefs.json, or empty for an in-memory store.
  const std::filesystem::path& FilePath() const { return file_; }

 private:
  using Value = std::variant<std::int32_t, std::string>;
  enum class Mode { Memory, File, ReadOnlyFailure };

  void Load();
  void Put(std::string_view key, Value value);

  Mode mode_ = Mode::Memory;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool lastWriteFailed_ = false;   // the latest write attempt failed
  bool changedSinceFailure_ = false;
};

}  // namespace engine
