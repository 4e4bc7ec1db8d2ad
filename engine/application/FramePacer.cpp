/*
 * Paces frames with two independent time marks, one for measuring and one for sleeping. Each wait
 * derives its deadline from the previous deadline, not from the wake-up time, so small oversleeps
 * do not add up.
 */
#include "engine/application/FramePacer.h"

#include <algorithm>
#include <thread>

namespace engine {

float FramePacer::MeasureFrame() {
  const Clock::time_point now = Clock::now();
  float seconds = 0.0f;
  if (lastFrame_) seconds = std::max(0.0f, std::chrono::duration<float>(now - *lastFrame_).count());
  lastFrame_ = now;
  return seconds;
}

void FramePacer::WaitForNextFrame(int targetFrameRate) {
  const Clock::time_point now = Clock::now();
  deadline_ = NextDeadline(deadline_, now, PeriodOf(targetFrameRate));
  if (*deadline_ > now) std::this_thread::sleep_until(*deadline_);
}

FramePacer::Clock::duration FramePacer::PeriodOf(int targetFrameRate) {
  const int fps = targetFrameRate > 0 ? targetFrameRate : DefaultFrameRate;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
}

FramePacer::Clock::time_point FramePacer::NextDeadline(std::optional<Clock::time_point> previous,
                                                       Clock::time_point now, Clock::duration period) {
  // With a 20 ms period and a previous deadline of 100, the next is 120. At 130 that still stands,
  // so there is no sleep and 140 follows; at 141 the schedule restarts from 141.
  if (!previous) return now + period;
  const Clock::time_point next = *previous + period;
  if (now > next + period) return now;
  return next;
}

}  // namespace engine
