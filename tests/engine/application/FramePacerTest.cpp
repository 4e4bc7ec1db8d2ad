/*
 * Tries the pacing rules first on invented times, where the answer is exact, and then on the
 * running clock, where just a lower bound can be asserted.
 */
#include "engine/application/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using engine::FramePacer;
using namespace std::chrono_literals;

TEST(FramePacer, DeadlinesFollowEvenlyAndALongStallStartsAFreshSchedule) {
  const FramePacer::Clock::time_point t0{};
  const auto period = 10ms;
  struct Case {
    const char* what;
    std::optional<FramePacer::Clock::time_point> previous;
    FramePacer::Clock::time_point now;
    FramePacer::Clock::time_point expected;
  };
  // With a previous deadline of 0 ms the next slot is 10 ms. At 20 ms that slot is exactly one
  // period old and still kept; at 21 ms it is older, so the present moment becomes the deadline.
  const Case cases[] = {
      {"first frame", std::nullopt, t0 + 3ms, t0 + 13ms},
      {"early: wait for the next slot", t0, t0 + 4ms, t0 + 10ms},
      {"a little late: the next slot, not a new schedule", t0, t0 + 15ms, t0 + 10ms},
      {"exactly a period late", t0, t0 + 20ms, t0 + 10ms},
      {"more than a period late: start again from now", t0, t0 + 21ms, t0 + 21ms},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FramePacer::NextDeadline(c.previous, c.now, period), c.expected) << c.what;
}

TEST(FramePacer, PeriodFollowsTheTargetAndDefaultsToSixtyFrames) {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  // The cast cuts off the fraction: 1,000,000 / 60 is 16,666.67.
  EXPECT_EQ(duration_cast<microseconds>(FramePacer::PeriodOf(60)).count(), 16666);
  EXPECT_EQ(duration_cast<microseconds>(FramePacer::PeriodOf(30)).count(), 33333);
  EXPECT_EQ(FramePacer::PeriodOf(-1), FramePacer::PeriodOf(60));
  EXPECT_EQ(FramePacer::PeriodOf(0), FramePacer::PeriodOf(60));
}

TEST(FramePacer, WaitingKeepsTheFrameRate) {
  // Not a timing assertion on the machine's speed: sleeping can only make a
  // frame longer, so ten paced frames at 100 per second last at least 90 ms.
  FramePacer pacer;
  const auto start = FramePacer::Clock::now();
  // Gives the last MeasureFrame a starting point to measure from.
  pacer.MeasureFrame();
  for (int i = 0; i < 10; ++i) pacer.WaitForNextFrame(100);
  EXPECT_GE(FramePacer::Clock::now() - start, 90ms);
  EXPECT_GT(pacer.MeasureFrame(), 0.0f);
}

}  // namespace
