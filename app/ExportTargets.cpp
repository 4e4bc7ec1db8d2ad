/*
 * Decides whether an export may go to a path, and words the reason when it may not. What already
 * stands at the target is judged first, then whether the path names one of the data folder's own
 * files.
 */
#include "app/ExportTargets.h"

#include <array>
#include <string_view>

#include "engine/base/PrintableText.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolderLock.h"
#include "engine/prefs/PrefsStore.h"
#include "game/replay/DailyBests.h"
#include "game/replay/ReplayShelf.h"
#include "services/LocalGameServices.h"
#include "services/online/Outbox.h"
#include "services/online/PlayerRecord.h"

namespace dropshaft {
namespace {

namespace fs = std::filesystem;

// The folder's own files, and every copy the stores make of them
// ("<name>.corrupt-…" moved aside, ".<name>.tmp-…" being written).
bool IsDataFolderFile(const std::string& name) {
  const std::array<std::string_view, 8> own{engine::PrefsStore::FileName,     services::LocalGameServices::FileName,
                                            ReplayShelf::LastFileName,        ReplayShelf::BestFileName,
                                            DailyBests::FileName,             engine::DataFolderLock::FileName,
                                            services::online::Outbox::FileName, services::online::PlayerRecord::FileName};
  for (std::string_view file : own) {
    // A prefix is enough, so every suffix counts: for a store named "a.json", "a.json.corrupt-1"
    // is refused, and so is "a.json2".
    if (name.rfind(file, 0) == 0) return true;
    // The same match one character in: ".a.json.tmp-1" has "a.json" at position 1. The length
    // check leaves room for the dot and the whole name.
    if (name.size() > file.size() && name[0] == '.' && name.compare(1, file.size(), file) == 0) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> ExportTargetProblem(const fs::path& target, const std::optional<fs::path>& dataFolder) {
  const std::string shown = engine::OneLine(target.string());
  if (auto refusal = engine::AtomicFile::ExportRefusal(target)) return shown + " is " + *refusal;
  if (!dataFolder) return std::nullopt;
  std::error_code ec;
  // Links and ".." resolved, as far as the paths exist.
  const fs::path file = fs::weakly_canonical(target, ec);
  // A path that cannot be resolved gives no reason to refuse.
  if (ec) return std::nullopt;
  const fs::path folder = fs::weakly_canonical(*dataFolder, ec);
  if (ec) return std::nullopt;
  // Only files directly in the folder count; one in a subfolder may share a store's name.
  if (file.parent_path() == folder && IsDataFolderFile(file.filename().string()))
    return shown + " is one of the files the game keeps in its data folder " + engine::OneLine(folder.string());
  return std::nullopt;
}

}  // namespace dropshaft
