/*
 * Runs one replay through the verifier program in a forked child and turns its exit status and
 * printed line into an outcome. Verify writes the replay into a folder of its own, prepares
 * arguments, environment and limits, forks, then reads the child's output through a pipe until it
 * closes or the deadline passes. It next waits for the child to end, under that same deadline, and
 * maps signal or exit code to a kind. The calls share one atomic counter, which keeps their folder
 * names apart.
 */
#include "server/verify/ChildVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fmt/format.h>

namespace server {
namespace {

// Tested before each append, so the kept text can pass it by up to one 4096-byte read. Output
// beyond it is still read and dropped, so a talkative child does not block on a full pipe.
constexpr std::size_t MaxOutput = 64 * 1024;

// Shared by every verifier in the process; with the process id it gives each call its own folder
// name.
std::atomic<std::uint64_t> counter{0};

// Removes a file or folder when the verification is over, whatever happened.
struct Removal {
  std::filesystem::path path;
  ~Removal() {
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    std::filesystem::remove_all(path, ec);
  }
};

// Searches from the end, so the last such line counts. "verify claimed_score=120 replayed_score=95
// mismatch" gives 120 and 95; without such a line neither number is touched.
bool ParseVerifyLine(const std::string& output, int& claimed, int& replayed) {
  const auto at = output.rfind("verify claimed_score=");
  if (at == std::string::npos) return false;
  return std::sscanf(output.c_str() + at, "verify claimed_score=%d replayed_score=%d", &claimed, &replayed) == 2;
}

}  // namespace

ChildVerifier::ChildVerifier(std::string program, std::string scratch, VerifyLimits limits)
    : program_(std::move(program)), scratch_(std::move(scratch)), limits_(limits) {
  std::filesystem::create_directories(scratch_);
  // Replaces the mode even when the folder already existed, so only its owner can enter it. Like
  // the creation above, it throws on failure, so no verifier exists without its scratch folder.
  std::filesystem::permissions(scratch_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

VerifyOutcome ChildVerifier::Verify(std::string_view replay) const {
  VerifyOutcome outcome;
  const std::string name = fmt::format("verify-{}-{}", ::getpid(), counter.fetch_add(1));
  const std::filesystem::path folder = std::filesystem::path(scratch_) / name;
  // Stands before the folder is made, so every return below, early or late, clears it.
  Removal removal{folder};
  std::error_code ec;
  std::filesystem::create_directory(folder, ec);
  if (ec) {
    outcome.detail = fmt::format("the scratch folder cannot be made: {}", ec.message());
    return outcome;
  }
  const std::string file = (folder / "run.json").string();
  {
    // The inner scope closes the stream, which flushes it, before the child is started to read the
    // file.
    std::ofstream out(file, std::ios::binary);
    out.write(replay.data(), static_cast<std::streamsize>(replay.size()));
    if (!out) {
      outcome.detail = "the replay cannot be written to the scratch folder";
      return outcome;
    }
  }
  // Both point into this call's folder, so what the child stores there goes when `removal` runs.
  const std::string home = "HOME=" + folder.string();
  const std::string xdg = "XDG_DATA_HOME=" + (folder / "data").string();

  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a copy of a threaded process.
  std::vector<std::string> args = {program_, file};
  std::vector<char*> argv;
  // These pointers reach into the strings of `args`, which must not change or grow from here until
  // the exec.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string path = "PATH=/usr/bin:/bin";
  std::string driver = "SDL_VIDEODRIVER=dummy";
  std::string audio = "SDL_AUDIODRIVER=dummy";
  std::vector<char*> envp = {path.data(), const_cast<char*>(home.c_str()), const_cast<char*>(xdg.c_str()),
                             driver.data(), audio.data(), nullptr};
  const rlimit memory{limits_.memoryBytes, limits_.memoryBytes};
  // The soft limit sends SIGXCPU, the hard one SIGKILL: with 30 seconds, at 30 and at 31. The
  // signal branch below reads both as over the limits.
  const rlimit cpu{static_cast<rlim_t>(limits_.cpuSeconds), static_cast<rlim_t>(limits_.cpuSeconds) + 1};
  const rlimit none{0, 0};
  const rlimit files{32, 32};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitized child reserves terabytes of address space for its shadow
  // memory: its ceiling is its CPU time and the wall clock only.
  const bool limitMemory = false;
#else
  // A memory limit of 0 means no ceiling.
  const bool limitMemory = limits_.memoryBytes > 0;
#endif

  int pipeFds[2];
  // Close-on-exec keeps a program started by another thread from holding the write end open, which
  // would delay the end of file awaited below. The copy dup2 puts on descriptor 1 does not carry
  // the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    outcome.detail = fmt::format("no pipe: {}", std::strerror(errno));
    return outcome;
  }
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (devNull >= 0) ::close(devNull);
    outcome.detail = fmt::format("fork failed: {}", std::strerror(errno));
    return outcome;
  }
  // The child joins a group of its own, takes its limits, puts the pipe on standard output and
  // closes everything from descriptor 3 up. execve returns only on failure; _exit then reports 127
  // without running the server's exit handlers or flushing its copied buffers.
  if (pid == 0) {
    ::setpgid(0, 0);
    if (limitMemory) ::setrlimit(RLIMIT_AS, &memory);
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &none);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
      ::dup2(devNull, 2);
    }
    ::dup2(pipeFds[1], 1);
    ::close_range(3, ~0u, 0);
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // also from here, so the kill below finds the group whichever runs first
  ::close(pipeFds[1]);
  if (devNull >= 0) ::close(devNull);

  // One deadline for both loops: time spent reading is not granted again while waiting for the
  // exit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wallSeconds);
  std::string output;
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    // Waits in slices of at most a second: 60000 ms left polls for 1000, 250 left for 250. A slice
    // without output goes round to the deadline check.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child closed its output: it is ending
    if (output.size() < MaxOutput) output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  // The group goes first, then the child itself; waitpid collects it so that no zombie stays. The
  // output is not parsed on this path, so both scores stay 0.
  if (timedOut) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    outcome.kind = VerifyOutcome::Kind::OverLimits;
    outcome.detail = fmt::format("the replay took longer than {} s to verify", limits_.wallSeconds);
    return outcome;
  }
  // The output is closed; the child ends within its CPU ceiling, or the
  // wall clock ends it.
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      outcome.kind = VerifyOutcome::Kind::OverLimits;
      outcome.detail = fmt::format("the replay took longer than {} s to verify", limits_.wallSeconds);
      return outcome;
    }
    ::usleep(2000);
  }
  // Whatever the child left behind in its group goes with it.
  ::kill(-pid, SIGKILL);

  // The result is not needed: without the line the scores stay 0, and the kind is decided by the
  // exit status.
  ParseVerifyLine(output, outcome.claimedScore, outcome.replayedScore);
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGXCPU || sig == SIGKILL) {
      outcome.kind = VerifyOutcome::Kind::OverLimits;
      outcome.detail = fmt::format("the replay needed more than {} s of CPU time", limits_.cpuSeconds);
    } else {
      outcome.kind = VerifyOutcome::Kind::Failed;
      outcome.detail = fmt::format("the verifier ended on signal {}", sig);
    }
    return outcome;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  switch (code) {
    case 0:
      // Exit code 0 alone is not enough; the word must have been printed too. The leading space
      // keeps it apart from longer words.
      if (output.find(" verified") == std::string::npos) {
        outcome.kind = VerifyOutcome::Kind::Failed;
        outcome.detail = "the verifier said nothing";
      } else {
        outcome.kind = VerifyOutcome::Kind::Verified;
      }
      break;
    // Also the answer for a replay of another game version, for which the verifier prints no
    // scores, so both stay 0.
    case 1:
      outcome.kind = VerifyOutcome::Kind::Mismatch;
      break;
    case 2:
      outcome.kind = VerifyOutcome::Kind::Unreadable;
      break;
    default:
      outcome.kind = VerifyOutcome::Kind::Failed;
      // 127 is what the child branch above exits with when execve fails.
      outcome.detail = code == 127 ? fmt::format("the verifier {} cannot be started", program_)
                                   : fmt::format("the verifier exited with {}", code);
      break;
  }
  return outcome;
}

}  // namespace server
