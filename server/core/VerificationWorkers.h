#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "server/core/Runs.h"
#include "server/store/Store.h"
#include "server/verify/ChildVerifier.h"

namespace server {

struct VerificationOptions {
  int workers = 2;
  std::int64_t leaseMillis = 120000;  // a claim outlives any verification's wall-clock ceiling
  int maxAttempts = 3;                // verifier failures before a run is refused
  std::int64_t pollMillis = 500;      // how often an idle worker looks for runs other servers queued
};

// The pool that verifies pending runs. Each worker claims the oldest
// pending run in one transaction, plays it in the verifier, and records the
// verdict in another; a worker that dies leaves a claim whose lease runs
// out, so another worker (of this process or another) takes the run again.
// Pending runs survive a restart: they are claimed by the next server.
class VerificationWorkers {
 public:
  using Verify = std::function<Verdict(std::string_view replay)>;
  // Called after each verification: its outcome and seconds spent.
  using Observe = std::function<void(const Verdict&, double seconds)>;

  // The verdict a verifier's outcome gives.
  static Verdict Judge(const VerifyOutcome& outcome);

  VerificationWorkers(Store& store, const Runs& runs, Verify verify, VerificationOptions options, Observe observe = {});
  ~VerificationWorkers();

  void Start();
  // A run was queued here: a sleeping worker looks at once.
  void Wake();
  // Stops claiming; waits for the verifications under way to be recorded.
  void Stop();

 private:
  void Work();
  bool VerifyOne();

  Store& store_;
  const Runs& runs_;
  Verify verify_;
  VerificationOptions options_;
  Observe observe_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t wakes_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

}  // namespace server
