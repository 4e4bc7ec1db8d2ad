/*
 * Builds a table of named makers, each of which puts one awkward entry at a path. Building the
 * table touches no disk: an entry appears only when its make function runs, and the limits are
 * captured by value, so the table may outlive the call. Afterwards MovedAside finds what was
 * renamed within the folder and EntryKind describes it, which together show whether the entry
 * survived unchanged.
 */
#include "support/HostileFiles.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/prefs/JsonFileStore.h"
#include "support/TempFolder.h"

namespace dropshaft::test {
namespace fs = std::filesystem;

namespace {

// Writes head, count copies of c and tail in blocks of 64 KiB, so a 60 MB file never has to sit in
// memory.
void WriteRepeated(const fs::path& path, const std::string& head, char c, std::size_t count,
                   const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  const std::string block(1 << 16, c);
  for (std::size_t left = count; left > 0;) {
    // The last block may be short: a count of 70000 goes out as 65536 and then 4464 bytes.
    const std::size_t n = std::min(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  out << tail;
  // A stream's failure sticks, so this check also catches a failed open.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// The 8 taken from the size is the 6 bytes of head plus the 2 of tail: a maxBytes of 100 gives 93
// x's and a file of 101 bytes.
std::vector<HostileFile> HostileFiles(std::size_t maxBytes, int maxDepth) {
  const auto depth = static_cast<std::size_t>(maxDepth);
  return {
      {"60 MB of [", [](const fs::path& p) { WriteRepeated(p, "", '[', 60u << 20, ""); }},
      {"a valid object one byte over the size cap",
       [maxBytes](const fs::path& p) {
         // {"k":"xx…x"} of maxBytes + 1 bytes.
         WriteRepeated(p, "{\"k\":\"", 'x', maxBytes + 1 - 8, "\"}");
       }},
      {"nesting one level past the bound",
       [depth](const fs::path& p) {
         // The object is one level; the arrays inside it make depth + 1.
         TempFolder::WriteText(p, "{\"k\":" + std::string(depth, '[') + std::string(depth, ']') + "}");
       }},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }},
      {"a named pipe",
       [](const fs::path& p) {
         // Opening a pipe for plain reading blocks until a writer comes, so a reader has to look
         // at the entry's type first.
         if (::mkfifo(p.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
       }},
      {"a folder",
       [](const fs::path& p) {
         // The file inside keeps the folder from being empty, so a plain fs::remove would refuse
         // it.
         fs::create_directory(p);
         TempFolder::WriteText(p / "inside", "kept");
       }},
      {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
  };
}

std::vector<HostileFile> HostileFiles() {
  return HostileFiles(engine::JsonFileStoreDef::DefaultMaxBytes, engine::JsonFileStoreDef::DefaultMaxDepth);
}

// Searching with rfind from position 0 can match only at the start, which makes this a prefix
// test. The result has the directory iterator's order, which is unspecified.
std::vector<fs::path> MovedAside(const fs::path& folder, const std::string& fileName) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(fileName + ".corrupt-", 0) == 0) out.push_back(e.path());
  return out;
}

std::string EntryKind(const fs::path& path) {
  // Unlike fs::status, this does not follow links, so the link to itself can be described too, and
  // a missing path comes back as a type instead of an exception.
  const fs::file_status st = fs::symlink_status(path);
  switch (st.type()) {
    case fs::file_type::not_found: return "nothing";
    case fs::file_type::symlink: return "link to " + fs::read_symlink(path).string();
    case fs::file_type::directory: return "folder";
    case fs::file_type::fifo: return "named pipe";
    case fs::file_type::regular: return "file of " + std::to_string(fs::file_size(path)) + " bytes";
    default: return "something else";
  }
}

}  // namespace dropshaft::test
