#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// What a JsonFileStore is, set by its owner; the defaults suit a small store.
struct JsonFileStoreDef {
  // The folder of the file. Empty: the store lives in memory and never
  // touches a disk.
  std::filesystem::path folder;
  // The file's name in that folder, "prefs.json".
  std::string fileName;
  // How log lines name the store, at the start of a sentence ("The preference
  // store"). Its path follows the name; nothing the file holds ever does.
  std::string title;
  // What happens to the player's data when the file cannot be used, as the
  // end of a log line ("the game starts from defaults").
  std::string fallback;
  // A file larger than this is damaged, whatever it holds, and a store that
  // would grow larger is not written. The default is far above any real
  // store (a few kilobytes) and small enough that the worst file parses
  // quickly: a megabyte of empty arrays becomes some 30 MB of nodes.
  std::size_t maxBytes = DefaultMaxBytes;
  // Arrays and objects nested deeper than this make a file damaged; the
  // document is checked before it is parsed.
  int maxDepth = DefaultMaxDepth;

  static constexpr std::size_t DefaultMaxBytes = 1u << 20;  // 1 MiB
  static constexpr int DefaultMaxDepth = 32;
};

// One JSON document kept in memory by its owner and in one file in a data
// folder, with every rule about that file in one place. The owner (the
// preference store, the local game service's records) turns the document
// into its own data and back; this class decides when and how the file is
// read, trusted, moved aside and written.
//
// Loading (Load, once, before anything else):
//  - stale temporary files of killed writes are removed first;
//  - no file: nothing is decoded, the store starts empty;
//  - something there that no store file can be (a folder, a named pipe, a
//    device or a link to one, a link loop, more than `maxBytes`), a document
//    nested deeper than `maxDepth`, text that is not JSON, an object that
//    names one key twice, or a document that
//    the owner's decoder rejects: the entry is moved aside to
//    "<fileName>.corrupt-<timestamp>" (never deleted; a link is moved as a
//    link, its target untouched), one warning line names the reason, and the
//    store starts empty;
//  - a document the decoder takes only in part: moved aside the same way,
//    one warning line, what was taken is kept and marked changed, so the
//    file is made whole again at the next flush;
//  - a file that exists but cannot be read, or that cannot be moved aside,
//    or memory running out while reading, parsing or decoding: one error
//    line, and the store works in memory and never writes, so a file we
//    could not read is never written over.
//
// Writing (Flush): the owner's encoder gives the document, which is written
// atomically (AtomicFile::Write), the folder created first if needed. A
// failure, including a document larger than `maxBytes`, returns false with
// one error line; later failures stay quiet until a write succeeds again.
// The owner's data stays in memory and the store stays changed, so nothing
// is lost while the process lives.
//
// Main thread only: there is no locking. One file, one store: two stores on
// the same file in one process would overwrite each other's changes.
class JsonFileStore {
 public:
  // The owner's verdict on the document that was read.
  struct Decoding {
    enum class Outcome { Whole, Partly, Damaged };
    Outcome outcome = Outcome::Whole;
    // Partly: what was left out; Damaged: why none of it was taken. Part of
    // the warning line, so never the file's contents.
    std::string note;

    static Decoding Whole() { return {}; }
    static Decoding Partly(std::string note) { return {Outcome::Partly, std::move(note)}; }
    static Decoding Damaged(std::string note) { return {Outcome::Damaged, std::move(note)}; }
  };
  // Takes what it can of the document into the owner. When it returns
  // Damaged or throws, it must have left the owner as it was.
  using Decoder = std::function<Decoding(const nlohmann::json& document)>;
  // The whole document as it is to be stored now.
  using Encoder = std::function<nlohmann::json()>;
  // Or its text, for an owner that writes it straight out: exactly what
  // Flush would make of the document (dump with an indent of 2, invalid
  // UTF-8 replaced, and a newline at the end).
  struct TextEncoder {
    std::function<std::string()> text;
  };

  JsonFileStore(JsonFileStoreDef def, Encoder encoder);
  JsonFileStore(JsonFileStoreDef def, TextEncoder encoder);
  JsonFileStore(const JsonFileStore&) = delete;
  JsonFileStore& operator=(const JsonFileStore&) = delete;

  // Reads the file and hands its document to `decode`, following the rules
  // above. Call once, before any change; does nothing for a store in memory.
  void Load(const Decoder& decode);

  // After Load, the owner found the document it took unsound on a later
  // check (one it could not make while decoding): the file is moved aside
  // as a damaged one would have been, with one line naming `reason`. The
  // owner drops what it took. Does nothing for a store that does not write.
  void SetAsideLoaded(const std::string& reason);

  // The owner's data changed and must reach the file.
  void MarkChanged();
  // Whether something changed since the last successful write.
  bool Dirty() const { return dirty_; }

  // Writes the document if anything changed since the last successful
  // write. True when the file now holds it (or the store is in memory by
  // design); false when writing failed or is disabled. Never throws.
  bool Flush();
  // The end-of-frame flush: like Flush, but after a failed write it waits for
  // the next change before trying again, so a broken disk costs one attempt
  // per change rather than one per frame. Flush retries regardless.
  bool FlushIfDirty();

  // Stops writing: what was loaded stays, later changes live in memory only
  // and Flush succeeds without writing (a data folder that can be read but
  // not written, or that another copy of the game is using, which the
  // caller has reported once).
  void KeepChangesInMemory();

  // Whether the store writes to its file at all.
  bool Persistent() const { return mode_ == Mode::File; }
  // <folder>/<fileName>, or empty for a store in memory.
  const std::filesystem::path& FilePath() const { return file_; }
  const JsonFileStoreDef& Def() const { return def_; }

 private:
  enum class Mode { Memory, File, ReadFailure };

  void SetAside(const std::string& reason);
  void ReadFailed(const std::string& reason);

  JsonFileStoreDef def_;
  Encoder encode_;
  TextEncoder encodeText_;
  std::filesystem::path file_;
  Mode mode_ = Mode::Memory;
  bool dirty_ = false;
  bool lastWriteFailed_ = false;  // the latest write attempt failed
  bool changedSinceFailure_ = false;
};

}  // namespace engine
