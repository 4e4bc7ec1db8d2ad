/*
 * Feeds StepClock made-up refresh times in milliseconds and checks how many game steps it owes at
 * each one. The steady cases expect 60 steps a second whatever the display's rate, and the others
 * cover jitter, a long stall, a restart and time running backwards. No real clock is read, so the
 * results depend on the numbers alone. The first StepsAt call on a clock sets its starting time
 * and owes one step.
 */
#include "app/StepClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
using dropshaft::StepClock;

// The steps owed over `seconds` of refreshes `periodMs` apart, the n-th
// refresh moved by jitter(n).
int StepsOver(double seconds, double periodMs, double (*jitter)(int) = [](int) { return 0.0; }) {
  StepClock clock;
  int steps = 0;
  // Rounded down, and the loop also counts refresh 0, so ten seconds at 20 ms make 500 periods and
  // 501 calls.
  const int refreshes = static_cast<int>(seconds * 1000.0 / periodMs);
  for (int n = 0; n <= refreshes; ++n) steps += clock.StepsAt(1000.0 + n * periodMs + jitter(n));
  return steps;
}

struct Display {
  std::string name;
  double periodMs;
};

class StepClockRate : public ::testing::TestWithParam<Display> {};

TEST_P(StepClockRate, TenSecondsOfRefreshesOweTenSecondsOfSteps) {
  const int steps = StepsOver(10.0, GetParam().periodMs);
  EXPECT_NEAR(steps, 600, 2) << GetParam().name;
  EXPECT_LE(steps, 601) << "never ahead of real time by more than the first step";
}

// Rates that don't match the 60 steps a second force uneven shares: at 50 Hz about 500 refreshes
// owe 600 steps, so some owe two, while at 144 Hz about 1440 refreshes share them and many owe
// none.
INSTANTIATE_TEST_SUITE_P(Displays, StepClockRate,
                         ::testing::Values(Display{"Hz60", 1000.0 / 60.0}, Display{"Hz30", 1000.0 / 30.0},
                                           Display{"Hz120", 1000.0 / 120.0}, Display{"Hz144", 1000.0 / 144.0},
                                           Display{"Hz90", 1000.0 / 90.0}, Display{"Hz50", 20.0}),
                         [](const ::testing::TestParamInfo<Display>& display) { return display.param.name; });

TEST(StepClock, EachRefreshOfItsRateOwesItsShare) {
  struct Case {
    double periodMs;
    std::vector<int> owed;  // from the second refresh on
  };
  const std::vector<Case> cases = {
      {1000.0 / 60.0, {1, 1, 1, 1}},
      {1000.0 / 30.0, {2, 2, 2, 2}},
      {1000.0 / 120.0, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    StepClock clock;
    EXPECT_EQ(clock.StepsAt(0.0), 1) << "the first refresh draws the first frame";
    std::vector<int> owed;
    for (std::size_t n = 1; n <= c.owed.size(); ++n) owed.push_back(clock.StepsAt(n * c.periodMs));
    EXPECT_EQ(owed, c.owed) << "refreshes " << c.periodMs << " ms apart";
  }
}

TEST(StepClock, ASixtyHertzDisplayThatJittersStillStepsOnceEveryRefresh) {
  StepClock clock;
  clock.StepsAt(0.0);
  for (int n = 1; n <= 600; ++n) {
    // Odd refreshes come early and even ones late, so the gaps alternate between about 13.7 and
    // 19.7 ms. Refresh 1 comes only 15.2 ms after the start, less than a 16.7 ms step, and must
    // still owe one.
    const double jitter = (n % 2 == 0 ? 1.0 : -1.0) * 1.5;  // ±1.5 ms
    ASSERT_EQ(clock.StepsAt(n * 1000.0 / 60.0 + jitter), 1) << "refresh " << n;
  }
}

TEST(StepClock, AStallIsCaughtUpOnlyAFewStepsAndThenTheGameGoesOnAtItsPace) {
  StepClock clock;
  clock.StepsAt(0.0);
  // Two seconds would be 120 steps at full pace; the cap drops the rest instead of carrying it
  // over to later refreshes.
  EXPECT_EQ(clock.StepsAt(2000.0), StepClock::MaxStepsBehind) << "two seconds of a long task";
  EXPECT_EQ(clock.StepsAt(2000.0 + 1000.0 / 60.0), 1) << "nothing more is owed for the stall";
}

TEST(StepClock, RestartOwesOneStepForTheNextRefreshWhateverTimePassed) {
  StepClock clock;
  clock.StepsAt(0.0);
  clock.StepsAt(1000.0 / 60.0);
  clock.Restart();
  EXPECT_EQ(clock.StepsAt(60000.0), 1) << "a page hidden for a minute";
  EXPECT_EQ(clock.StepsAt(60000.0 + 1000.0 / 60.0), 1);
}

TEST(StepClock, AClockThatGoesBackOwesNothing) {
  StepClock clock;
  clock.StepsAt(1000.0);
  EXPECT_EQ(clock.StepsAt(900.0), 0);
  // The clock measures on from the earlier time, 900, so play resumes one period later and doesn't
  // wait for the time to pass 1000 again.
  EXPECT_EQ(clock.StepsAt(900.0 + 1000.0 / 60.0), 1);
}

}  // namespace
