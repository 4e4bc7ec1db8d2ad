/*
 * Settles where a run's stores live by narrowing down in steps: find a folder, make sure it
 * exists, try writing to it, then try its lock. A step that falls short logs one warning, and all
 * but a lock that cannot be tried end the search there. The order matters: the lock is tried only
 * in a folder that took a write, and leftovers are removed only while the lock is held.
 */
#include "app/DataFolderChoice.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/prefs/DataFolder.h"

namespace dropshaft {

DataFolderChoice DataFolderChoice::Make(std::string_view appName, const std::string& explicitFolder) {
  const auto folder = engine::DataFolder::Locate(appName, explicitFolder);
  if (!folder) {
    engine::Log::Warning("No data folder could be found (neither $XDG_DATA_HOME nor a home folder is set): "
                         "preferences are kept in memory for this run.");
    // The default choice: `folder` is empty but `writable` stays true, so `writable` alone does
    // not tell that changes reach the disk.
    return {};
  }
  std::string error;
  if (!engine::DataFolder::Ensure(*folder, error)) {
    engine::Log::Warning(fmt::format("The data folder {} cannot be used ({}): preferences are kept in memory "
                                     "for this run.",
                                     engine::OneLine(folder->string()), error));
    return {};
  }
  if (!engine::DataFolder::CanWrite(*folder, error)) {
    engine::Log::Warning(fmt::format("The data folder {} cannot be written ({}): what is stored there is read, "
                                     "and this run's changes are kept in memory.",
                                     engine::OneLine(folder->string()), error));
    return {*folder, false, nullptr};
  }
  auto lock = std::make_unique<engine::DataFolderLock>(*folder);
  switch (lock->Result()) {
    case engine::DataFolderLock::Outcome::Taken:
      // Nobody else writes here now: what killed writes left behind goes,
      // the last run's and every store's alike.
      engine::DataFolder::RemoveLeftoverTemporaries(*folder);
      break;
    case engine::DataFolderLock::Outcome::HeldElsewhere:
      engine::Log::Warning(fmt::format("Another copy of the game is using the data folder {}: this copy reads what "
                                       "is stored there and keeps its changes in memory.",
                                       engine::OneLine(folder->string())));
      // `lock` goes with this return: the choice carries no claim, as the other copy has it.
      return {*folder, false, nullptr};
    case engine::DataFolderLock::Outcome::Failed:
      // Playing and saving matter more than noticing a second copy.
      engine::Log::Warning(fmt::format("The data folder {} cannot be locked ({}): a second copy of the game "
                                       "using it at the same time would not be noticed.",
                                       engine::OneLine(folder->string()), lock->Error()));
      // A null lock beside a true `writable` marks this case: the run writes without a claim on
      // the folder.
      lock.reset();
      break;
  }
  return {*folder, true, std::move(lock)};
}

}  // namespace dropshaft
