#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The claim of one process on a data folder for as long as it runs: an
// advisory lock (flock) on the file "instance.lock" in the folder. A second
// copy of the game on the same folder finds it taken and keeps its changes in
// memory, so that two copies can never write over each other's progress.
//
// The lock ends with its holder: destroying the object, or the process
// ending in any way (a crash, SIGKILL), releases it, so a lock left by a
// killed game never blocks the next one. The lock file itself stays; it
// holds nothing, and removing it would race with a copy taking it.
//
// Two holders in one process count as two copies: each takes the lock
// through its own descriptor. In a browser the page holds the lock for its
// tab (one tab per origin writes the saves) and the answer is the page's.
class DataFolderLock {
 public:
  static constexpr std::string_view FileName = "instance.lock";

  enum class Outcome {
    Taken,          // this object holds the folder
    HeldElsewhere,  // another holder (another copy of the game) has it
    Failed,         // the lock could not be tried; `Error` says why
  };

  // Tries to take the lock on the existing `folder`, without waiting.
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  Outcome Result() const { return outcome_; }
  bool Held() const { return outcome_ == Outcome::Taken; }
  // Why the lock could not be tried, for a log line; empty otherwise.
  const std::string& Error() const { return error_; }

  // For a held lock: whether the folder and the lock file are still the
  // ones taken. When they are gone (the folder removed while the game
  // runs), the folder is made again and its lock taken again, said in one
  // warning line per loss; while that fails it is tried again at each call,
  // quietly. When another copy of the game made the folder its own first,
  // it is theirs: the lock is given up for good (Result becomes
  // HeldElsewhere), said in one line, and the caller stops writing there.
  // A lock never held stays as it is. Cheap enough for every frame (one
  // stat while all is well). Returns whether the lock is held now.
  bool KeepHeld();

  // Whether `folder` may be written: any folder but the locked one, and the
  // locked one while its lock file is the one held (or when the lock could
  // not be tried at all). Only looks: a lost folder is made again by
  // KeepHeld.
  bool MayWrite(const std::filesystem::path& folder) const;

 private:
  // Opens and locks `file` without waiting: Taken with `fd`, HeldElsewhere,
  // or Failed with errno's text in `error`.
  static Outcome Take(const std::filesystem::path& file, int& fd, std::string& error);
  // Whether the lock file in the folder is the one this object holds.
  bool StillTheFileHeld() const;

  std::filesystem::path folder_;
  bool lost_ = false;  // gone, and not made again yet
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::string error_;
};

}  // namespace engine
