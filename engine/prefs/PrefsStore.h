#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "engine/prefs/JsonFileStore.h"

namespace engine {

// The key-value preference store: 32-bit integers and strings under string
// keys, kept in memory and written to one JSON file, "prefs.json", in the
// data folder. The program owns one and gives it to the engine's
// persistence (Persistence.h), which writes it at the end of every frame in
// which it changed, and on quit, focus loss and pause.
//
// File format: one flat JSON object, key to value; an int is a JSON integer,
// a string a JSON string. Keys are written sorted.
//
// Loading and writing follow JsonFileStore; what is particular to this
// store:
//  - an object some of whose values are neither a 32-bit integer nor a
//    string: those entries are dropped and the rest are loaded. Such a file was
//    not written by us, so it is moved aside (one warning line), and the good
//    entries are written back at the next flush. Judging value by value keeps
//    a player's settings when one entry was edited by hand, and the original
//    stays on disk for inspection;
//  - anything else that is not a JSON object: moved aside, the store starts
//    empty.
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
  // throws. The check set with SetBeforeFlush runs first.
  bool Flush() {
    if (beforeFlush_) beforeFlush_();
    return file_.Flush();
  }
  // Runs before every Flush: the game flushes this store itself when a
  // setting changes, in the middle of a frame, so the data folder's check
  // that persistence makes before its own writes (Persistence::
  // CheckBeforeWriting) must come first here too. None by default; it must
  // not outlive what it calls.
  void SetBeforeFlush(std::function<void()> check) { beforeFlush_ = std::move(check); }
  // Whether something changed since the last successful write.
  bool Dirty() const { return file_.Dirty(); }
  // The end-of-frame flush: like Flush, but after a failed write it waits for
  // the next change before trying again, so a broken disk costs one attempt
  // per change rather than one per frame. Call Flush on quit, focus loss and
  // pause to retry regardless.
  bool FlushIfDirty() { return file_.FlushIfDirty(); }

  // Stops writing to the file: what was loaded stays, later changes live in
  // memory only and Flush succeeds without writing (a data folder that can
  // be read but not written, which the caller has reported once).
  void KeepChangesInMemory() { file_.KeepChangesInMemory(); }

  // Whether the store writes to a file at all.
  bool Persistent() const { return file_.Persistent(); }
  // <folder>/prefs.json, or empty for an in-memory store.
  const std::filesystem::path& FilePath() const { return file_.FilePath(); }

 private:
  using Value = std::variant<std::int32_t, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  JsonFileStore::Decoding Decode(const nlohmann::json& document);
  nlohmann::json Encode() const;
  void Put(std::string_view key, Value value);

  Values values_;
  JsonFileStore file_;  // after values_, whose contents it loads
  std::function<void()> beforeFlush_;
};

}  // namespace engine
