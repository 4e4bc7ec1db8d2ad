#include "engine/prefs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace engine {
namespace {

std::string Reason(int err) { return std::strerror(err); }

AtomicFile::WrittenHook& Written() {
  static AtomicFile::WrittenHook hook;
  return hook;
}

AtomicFile::FolderCheck& StillOurs() {
  static AtomicFile::FolderCheck check;
  return check;
}

// Closes a descriptor once, whatever path leaves the scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result: close can be the first place a
  // delayed write error shows up.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view data, int& err) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

AtomicFile::ReadStatus AtomicFile::Read(const std::filesystem::path& path, std::string& contents,
                                        std::string& error, std::size_t maxBytes) {
  contents.clear();
  // Looked at before it is opened, so that opening never touches a device
  // (or waits on a pipe); the descriptor is checked again below, as the path
  // may change in between.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = NotARegularFile(st.st_mode);
    return ReadStatus::Rejected;
  }
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (raw < 0) {
    // ENOTDIR: a part of the folder path is a file, so there is no file here
    // either; whether the folder can be made is the writer's problem. A
    // dangling link is missing too: the first write replaces the link.
    if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
    if (errno == ELOOP) {
      error = "a loop of symbolic links";
      return ReadStatus::Rejected;
    }
    error = Reason(errno);
    return ReadStatus::Failed;
  }
  Fd fd(raw);
  if (::fstat(fd.get(), &st) != 0) {
    error = Reason(errno);
    return ReadStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error = NotARegularFile(st.st_mode);
    return ReadStatus::Rejected;
  }
  auto tooLarge = [&] {
    error = fmt::format("larger than the {} bytes a store may hold", maxBytes);
    contents.clear();
    return ReadStatus::Rejected;
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  contents.reserve(static_cast<std::size_t>(st.st_size));
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Reason(errno);
      contents.clear();
      return ReadStatus::Failed;
    }
    // The size was checked, but the file may be growing as we read.
    if (static_cast<std::size_t>(n) > maxBytes - contents.size()) return tooLarge();
    contents.append(buf, static_cast<std::size_t>(n));
  }
  return ReadStatus::Ok;
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view contents, std::string& error) {
  const std::filesystem::path folder = FolderOf(path);
  std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');

  // mkstemp opens with O_EXCL and mode 0600: two writers never share a
  // temporary file, and the data stays private to the player's account.
  const int raw = ::mkstemp(name.data());
  if (raw < 0) {
    error = Reason(errno);
    return false;
  }
  Fd fd(raw);
  const std::string tmp(name.data());
  auto fail = [&](int err) {
    error = Reason(err);
    ::unlink(tmp.c_str());
    return false;
  };

  if (StillOurs() && !StillOurs()(folder)) {
    ::unlink(tmp.c_str());
    error = "another copy of the game holds that folder now";
    return false;
  }
  int err = 0;
  if (!WriteAll(fd.get(), contents, err)) return fail(err);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (fd.Close() != 0) return fail(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);

  // The rename is done; syncing the folder makes it durable. Some file
  // systems cannot sync a folder (EINVAL): the data is then as safe as that
  // file system allows, which is not an error of ours.
  const int dirRaw = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirRaw < 0) {
    error = Reason(errno);
    return false;
  }
  Fd dir(dirRaw);
  if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
    error = Reason(errno);
    return false;
  }
  if (Written()) Written()(path);
  return true;
}

std::optional<std::string> AtomicFile::ExportRefusal(const std::filesystem::path& path) {
  struct stat st{};
  // stat follows links: what matters is what a write would replace.
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return NotARegularFile(st.st_mode);
    return std::nullopt;
  }
  if (errno == ELOOP) return std::string("a loop of symbolic links");
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return std::string("a link to nothing");
  return std::nullopt;
}

bool AtomicFile::WriteExport(const std::filesystem::path& path, std::string_view contents, std::string& error) {
  if (auto refusal = ExportRefusal(path)) {
    error = *refusal;
    return false;
  }
  // A link to a regular file: its target is replaced, the link stays.
  std::error_code ec;
  struct stat st{};
  std::filesystem::path target = path;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    target = std::filesystem::canonical(path, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
  }
  return Write(target, contents, error);
}

void AtomicFile::SetWrittenHook(WrittenHook hook) { Written() = std::move(hook); }

void AtomicFile::SetFolderCheck(FolderCheck check) { StillOurs() = std::move(check); }

std::optional<std::filesystem::path> AtomicFile::MoveAside(const std::filesystem::path& path, std::string& error) {
  const std::string base = path.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path target = base;
  struct stat st{};
  for (int i = 1; ::lstat(target.c_str(), &st) == 0; ++i) target = fmt::format("{}-{}", base, i);
  if (::rename(path.c_str(), target.c_str()) != 0) {
    error = Reason(errno);
    return std::nullopt;
  }
  return target;
}

int AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& path, std::chrono::seconds minimumAge) {
  namespace fs = std::filesystem;
  const std::string prefix = "." + path.filename().string() + ".tmp-";
  std::error_code ec;
  fs::directory_iterator it(path.has_parent_path() ? path.parent_path() : fs::path("."), ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(ec)) continue;
    const auto written = entry.last_write_time(ec);
    if (ec || now - written < minimumAge) continue;
    if (fs::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

}  // namespace engine
