#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// The ceilings one verification runs under. A replay that would need more
// is not verified: the child is stopped and the run refused.
struct VerifyLimits {
  std::uint64_t memoryBytes = 512ull << 20;  // address space of the child; a replay needs under 128 MiB
  int cpuSeconds = 30;                     // a one-hour run replays in about a second
  int wallSeconds = 60;                    // killed after this, however it spends its time
};

struct VerifyOutcome {
  enum class Kind {
    Verified,    // it played out exactly as it claims
    Mismatch,    // it did not, or it is another version's
    Unreadable,  // the verifier could not read it
    OverLimits,  // it needed more time or memory than allowed
    Failed,      // the verifier did not run or crashed: try again later
  };
  Kind kind = Kind::Failed;
  int claimedScore = 0;
  int replayedScore = 0;
  std::string detail;  // one line for the log; never the replay's contents
};

// Verifies a replay in a child process running the game's own headless
// replay (`dropshaft-verify FILE`, on the game's PlayReplay), so nothing a replay does can take the
// server down: the child has its own memory, a ceiling on its address
// space and CPU time, no core file, few descriptors, an empty environment
// but for its folders, and is killed with its whole process group when its
// wall-clock time is up. Safe to call from many threads at once.
class ChildVerifier {
 public:
  // `program`: dropshaft-verify (or a program that answers alike); `scratch`: a private folder for the
  // replay files and the child's data folder.
  ChildVerifier(std::string program, std::string scratch, VerifyLimits limits);
  VerifyOutcome Verify(std::string_view replay) const;

  const std::string& Program() const { return program_; }

 private:
  std::string program_;
  std::string scratch_;
  VerifyLimits limits_;
};

}  // namespace server
