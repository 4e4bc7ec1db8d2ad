/*
 * Runs a pool of threads that claim pending runs from the store, play them through the given
 * verify function and record the verdicts. Each thread handles one claim at a time and sleeps only
 * when it found none or an exception stopped it, until the poll interval ends, Wake raises the
 * counter or Stop sets its flag. Claiming and recording are separate transactions, with the long
 * replay between them.
 */
#include "server/core/VerificationWorkers.h"

#include <chrono>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "server/core/Clock.h"

namespace server {

Verdict VerificationWorkers::Judge(const VerifyOutcome& outcome) {
  using Kind = VerifyOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Verified:
      return {Verdict::Outcome::Verified, outcome.replayedScore, {}};
    case Kind::Mismatch:
      if (outcome.claimedScore != outcome.replayedScore)
        return {Verdict::Outcome::Rejected, outcome.replayedScore,
                fmt::format("The run does not play out as it claims: it scores {}, not {}.", outcome.replayedScore,
                            outcome.claimedScore)};
      return {Verdict::Outcome::Rejected, outcome.replayedScore,
              "The run does not play out as it claims: the same score, another run."};
    case Kind::Unreadable:
      return {Verdict::Outcome::Rejected, 0, "The replay cannot be played."};
    case Kind::OverLimits:
      return {Verdict::Outcome::Rejected, 0, "The run needs more time or memory to verify than a run may take."};
    // A failure of the verifier says nothing about the run, so it alone leads to Retry.
    case Kind::Failed:
      break;
  }
  return {Verdict::Outcome::Retry, 0, outcome.detail};
}

VerificationWorkers::VerificationWorkers(Store& store, const Runs& runs, Verify verify, VerificationOptions options,
                                         Observe observe)
    : store_(store), runs_(runs), verify_(std::move(verify)), options_(options), observe_(std::move(observe)) {}

VerificationWorkers::~VerificationWorkers() { Stop(); }

void VerificationWorkers::Start() {
  for (int i = 0; i < options_.workers; ++i) threads_.emplace_back([this] { Work(); });
}

void VerificationWorkers::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  wake_.notify_one();
}

// The flag is never lowered, so a pool once stopped does not start again; a second call, such as
// the destructor's, finds no threads left to join.
void VerificationWorkers::Stop() {
  stopping_ = true;
  wake_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void VerificationWorkers::Work() {
  while (!stopping_) {
    bool found = false;
    // An exception that left the thread's function would end the whole process.
    try {
      found = VerifyOne();
    } catch (const StoreError& e) {
      spdlog::warn("verification: the database failed: {}", e.what());
    } catch (const std::exception& e) {
      spdlog::error("verification: {}", e.what());
    }
    if (found) continue;
    std::unique_lock lock(mutex_);
    const auto seen = wakes_;
    wake_.wait_for(lock, std::chrono::milliseconds(options_.pollMillis),
                   [&] { return stopping_.load() || wakes_ != seen; });
  }
}

bool VerificationWorkers::VerifyOne() {
  std::optional<ClaimedRun> claim;
  {
    auto tx = store_.Begin(true);
    const auto now = NowMillis();
    claim = tx->ClaimPending(now, now + options_.leaseMillis);
    // Committed before the replay starts, so no transaction stays open while a run plays.
    tx->Commit();
  }
  if (!claim) return false;
  const auto started = std::chrono::steady_clock::now();
  Verdict verdict = verify_(claim->replay);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // With maxAttempts at 3, a claim whose attempts reads 3 turns its Retry into a rejection, so a
  // run that keeps failing does not stay pending.
  if (verdict.outcome == Verdict::Outcome::Retry && claim->attempts >= options_.maxAttempts) {
    verdict.outcome = Verdict::Outcome::Rejected;
    verdict.reason = "The run could not be verified.";
  }
  if (verdict.outcome == Verdict::Outcome::Retry)
    spdlog::warn("verification of run {} failed ({}); it stays pending", claim->id, verdict.reason);
  {
    auto tx = store_.Begin(true);
    // Finish changes nothing when the run is no longer pending, as when the lease ran out and
    // another worker was faster.
    runs_.Finish(*tx, claim->id, verdict, NowMillis());
    tx->Commit();
  }
  if (observe_) observe_(verdict, seconds);
  return true;
}

}  // namespace server
