#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dropshaft {

// Why the game will not write an export (--record, --screenshot) at
// `target`, or nothing when it may: something there that is no regular file
// (a device, a named pipe, a folder, directly or through a link), or one of
// the files the game keeps in `dataFolder` (its stores, the replays it
// keeps, its lock, and their temporary and moved-aside copies), which an
// export would overwrite behind the stores' back. The reason names the
// path, made printable.
std::optional<std::string> ExportTargetProblem(const std::filesystem::path& target,
                                               const std::optional<std::filesystem::path>& dataFolder);

}  // namespace dropshaft
