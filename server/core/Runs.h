#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/core/Error.h"
#include "server/store/Store.h"

namespace server {

struct RunsOptions {
  std::string gameVersion;                  // replays of another version are refused
  std::size_t maxReplayBytes = 2u << 20;    // ten minutes of play take a few tens of kilobytes
  std::int64_t maxFrames = 60LL * 60 * 60;  // one hour of play at 60 frames a second
};

// A replay document that passed every check that needs no database: the
// run to queue, as the game writes it, and its content hash.
struct CheckedRun {
  std::string canonical;
  std::string contentHash;
  int claimedScore = 0;
  std::optional<std::string> daily;
};

struct Submission {
  std::string runId;
  bool seenBefore = false;  // the same replay was submitted before: runId is the first one's
};

// What a verifier found when it played a run again.
struct Verdict {
  enum class Outcome { Verified, Rejected, Retry };
  Outcome outcome = Outcome::Retry;
  int score = 0;       // the replayed score
  std::string reason;  // why a run was rejected, or why it must be tried again
};

// The rules of runs: what is refused at once, what is queued for
// verification, and what a verdict puts on the boards.
class Runs {
 public:
  explicit Runs(RunsOptions options) : options_(std::move(options)) {}

  // Checks a replay document, with no database: refused at once are a body
  // that is not a replay, another version's, a daily run whose date does
  // not give its seed (or whose date has not come yet), one over the caps.
  // This is the costly part of a submission (the whole document is read
  // and written again), so it is done before any transaction begins.
  Result<CheckedRun> Check(std::string_view body, std::int64_t now) const;
  // Queues a checked run, or names the first run of the same content.
  Submission Submit(Transaction& tx, std::string_view accountId, const CheckedRun& run, std::int64_t now) const;
  Result<RunRecord> Find(Transaction& tx, std::string_view runId) const;
  Result<std::string> Replay(Transaction& tx, std::string_view runId) const;
  // Records a verdict: a verified run goes onto its boards.
  void Finish(Transaction& tx, std::string_view runId, const Verdict& verdict, std::int64_t now) const;

  const RunsOptions& Options() const { return options_; }

 private:
  RunsOptions options_;
};

}  // namespace server
