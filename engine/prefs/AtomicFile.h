#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Whole-file reads and crash-safe whole-file writes for the small data files
// of the game (the preference store, the local game-service records).
//
// Every function reports failure through its return value and an `error`
// text meant for a log line; none of them throws.
class AtomicFile {
 public:
  enum class ReadStatus {
    Ok,        // `contents` holds the whole file
    Missing,   // no file at that path (a fresh install, or its folder is missing)
    Rejected,  // something is there that no store file can be: not a regular
               // file, or larger than the limit; `error` says which
    Failed,    // the file exists but could not be read; `error` says why
  };

  // Reads the whole regular file at `path` into `contents`, never more than
  // `maxBytes`. Nothing at the path can make it block or read without end:
  // a folder, a named pipe, a device or a socket there (directly or through
  // a symbolic link) is Rejected before it is read, and so is a link loop
  // or a file that is, or grows while being read, longer than `maxBytes`.
  static ReadStatus Read(const std::filesystem::path& path, std::string& contents, std::string& error,
                         std::size_t maxBytes);

  // Replaces the file at `path` with `contents` so that a crash at any moment
  // leaves either the old file or the new one, never a mix: the bytes go to a
  // temporary file in the same folder, which is synced, renamed over `path`,
  // and the folder is synced so the rename itself survives a power loss.
  // The folder must exist. On failure the old file is untouched and no
  // temporary file is left behind. New files are readable by the owner only.
  static bool Write(const std::filesystem::path& path, std::string_view contents, std::string& error);

  // Write for a file the player named (an export: a recorded replay, a
  // screenshot): only a regular file is ever replaced. Something at `path`
  // that is no regular file (a device, a named pipe, a folder, a socket,
  // directly or through a link) is refused with `error` naming it, and
  // nothing is written; a link to a regular file replaces that file, and
  // the link stays. The folder must exist.
  static bool WriteExport(const std::filesystem::path& path, std::string_view contents, std::string& error);
  // Why `path` cannot take an export (as WriteExport would refuse it), or
  // nothing when it can; a path where nothing is yet can.
  static std::optional<std::string> ExportRefusal(const std::filesystem::path& path);

  // Called after every successful Write, with its path. Where files live in
  // memory until the platform persists them (a browser's IndexedDB-backed
  // folder), the platform sets this to persist at once; the whole folder
  // is then saved in one transaction, so a reload sees the old file or the
  // new one, never a mix. Unset by default; main thread only.
  using WrittenHook = std::function<void(const std::filesystem::path&)>;
  static void SetWrittenHook(WrittenHook hook);

  // Asked by Write with its temporary file already open in the folder, just
  // before that file replaces the old one: whether the folder is still
  // this process's to write. A check made before the write began leaves a
  // moment in which the folder can be removed and taken by another copy of
  // the game; asked here, the open temporary file covers that moment, and
  // a refused write leaves nothing behind. Unset by default (every folder
  // may be written); main thread only.
  using FolderCheck = std::function<bool(const std::filesystem::path& folder)>;
  static void SetFolderCheck(FolderCheck check);

  // Renames the entry at `path` to "<name>.corrupt-<UTC timestamp>" in the
  // same folder (with a numeric suffix if that name is taken), so a damaged
  // file is kept for inspection instead of being overwritten. Whatever the
  // entry is, it is renamed as it stands: a symbolic link moves as a link and
  // its target is never touched. Returns the new path, or nothing with
  // `error` set.
  static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string& error);

  // Deletes the temporary files that writes of `path` left behind when the
  // process was killed mid-write, once they are older than `minimumAge` (a
  // write in progress in another process keeps its file for milliseconds).
  // Returns how many went. Never fails: what cannot be removed stays.
  static int RemoveStaleTemporaries(const std::filesystem::path& path,
                                    std::chrono::seconds minimumAge = std::chrono::seconds(60));
};

}  // namespace engine
