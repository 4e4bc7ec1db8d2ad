#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Where a game keeps its player data on this machine, and making sure the
// folder exists before anything is written there.
class DataFolder {
 public:
  // The data folder of the application named `appName`:
  //   1. `explicitFolder` when it is not empty (the command line's --data-dir);
  //   2. else $XDG_DATA_HOME/<appName>, when that variable holds an absolute path
  //      (a relative one is ignored, as the XDG rules ask);
  //   3. else <home>/.local/share/<appName>, home being $HOME or, without it,
  //      the account's home folder.
  // Returns nothing when none of these can be found; the caller then keeps its
  // data in memory. Nothing is created here.
  static std::optional<std::filesystem::path> Locate(std::string_view appName,
                                                     const std::filesystem::path& explicitFolder = {});

  // Creates `folder` and any missing parents (mkdir -p), new folders with mode
  // 0700 since they hold player data. True when the folder exists afterwards;
  // otherwise false with `error` saying why. Never throws.
  static bool Ensure(const std::filesystem::path& folder, std::string& error);
  // Whether `folder` is a folder or could be made one by Ensure: it does
  // not exist, and the nearest part of its path that does is a folder in
  // which this user may make entries. Only looks; creates nothing. False
  // with `error` saying why, as a sentence about the path ("/dev/null is a
  // device, not a folder").
  static bool CouldBeFolder(const std::filesystem::path& folder, std::string& error);
  // Whether files can be made in the existing `folder`: tries one (and
  // removes it). False with `error` saying why.
  static bool CanWrite(const std::filesystem::path& folder, std::string& error);
  // Removes the temporary files that atomic writes in `folder` left when
  // their process was killed (".<name>.tmp-XXXXXX", regular files only),
  // whatever their age: call it only while holding the folder's lock, when
  // no other process writes there. Returns how many went; never fails.
  static int RemoveLeftoverTemporaries(const std::filesystem::path& folder);
};

}  // namespace engine
