#include "app/StepClock.h"

#include <algorithm>
#include <cmath>

namespace dropshaft {

int StepClock::StepsAt(double nowMs) {
  if (!started_) {
    started_ = true;
    lastMs_ = nowMs;
    owedMs_ = 0.0;
    return 1;
  }
  // A clock that goes back (it should not) owes nothing.
  const double elapsed = std::max(nowMs - lastMs_, 0.0);
  lastMs_ = nowMs;
  owedMs_ = std::min(owedMs_ + elapsed, MaxStepsBehind * StepMs);
  const int steps = static_cast<int>(std::floor((owedMs_ + SlackMs) / StepMs));
  owedMs_ -= steps * StepMs;
  return steps;
}

}  // namespace dropshaft
