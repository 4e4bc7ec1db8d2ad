#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dropshaft::test {

// Things a player's disk (or someone who wants the game to fall over) can
// put where a store's file belongs. Every one must be moved aside once, as
// it stands, and the store must start empty without blocking, reading
// without end or running out of memory.
struct HostileFile {
  std::string name;
  // Makes the entry at the path, whose folder exists.
  std::function<void(const std::filesystem::path&)> make;
};

// The table, for a store that takes at most `maxBytes` and nests at most
// `maxDepth` deep (those of JsonFileStoreDef unless told).
std::vector<HostileFile> HostileFiles(std::size_t maxBytes, int maxDepth);
std::vector<HostileFile> HostileFiles();

// The entries in `folder` that a store of `fileName` moved aside.
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& folder, const std::string& fileName);

// What kind of entry a path holds without following a link ("link to
// /dev/zero", "folder", "named pipe", "file of 123 bytes"), so a test can
// check that an entry was moved as it stood.
std::string EntryKind(const std::filesystem::path& path);

}  // namespace dropshaft::test
