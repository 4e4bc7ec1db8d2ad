#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/DataFolderLock.h"

namespace dropshaft {

// Where the preferences and service records are kept this run, chosen once
// at start. Every way it can go short of a folder of our own is one warning
// line, and the run plays on:
//  - no folder can be found or made: `folder` is empty and the stores live
//    in memory;
//  - the folder cannot be written, or another copy of the game holds its
//    lock: what is stored there is read and `writable` is false, so this
//    run's changes stay in memory and nothing of the other copy's is ever
//    written over;
//  - the lock cannot be tried at all (a file system without locks): the run
//    writes as usual, and says that a second copy would go unnoticed.
// A --data-dir that can never be a folder is refused before this, as a bad
// command line.
struct DataFolderChoice {
  std::filesystem::path folder;  // empty: the stores live in memory
  bool writable = true;
  // This copy's claim on the folder, when it has one; released when the
  // choice goes, so it must outlive every store's last write.
  std::unique_ptr<engine::DataFolderLock> lock;

  // `explicitFolder`: the command line's --data-dir, or empty for the usual
  // place of `appName`'s data.
  static DataFolderChoice Make(std::string_view appName, const std::string& explicitFolder);
};

}  // namespace dropshaft
