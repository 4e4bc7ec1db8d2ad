/*
 * Checks that the queue counts updates by calls to RunDue, runs callbacks due together in the
 * order they were posted, and drops waiting ones on Clear.
 */
#include "services/CallbackQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using services::CallbackQueue;

TEST(CallbackQueue, RunsEachCallbackOnItsUpdateInPostingOrder) {
  CallbackQueue q;
  std::vector<std::string> ran;
  q.Post(2, [&] { ran.push_back("b2"); });
  q.Post(1, [&] { ran.push_back("a1"); });
  q.Post(0, [&] { ran.push_back("c0"); });  // counts as the next update
  q.Post(2, [&] { ran.push_back("d2"); });
  q.RunDue();
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "c0"}));
  q.RunDue();
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "c0", "b2", "d2"}));
  EXPECT_EQ(q.Pending(), 0u);
}

TEST(CallbackQueue, CallbacksPostedWhileRunningWaitForALaterUpdate) {
  CallbackQueue q;
  int runs = 0;
  // A named std::function is needed because a lambda held in an auto variable cannot refer to
  // itself in its own initializer.
  std::function<void()> again = [&] {
    ++runs;
    q.Post(1, again);
  };
  q.Post(1, again);
  q.RunDue();
  EXPECT_EQ(runs, 1);
  q.RunDue();
  EXPECT_EQ(runs, 2);
  // The second run has posted again, so one callback is waiting here for Clear to drop.
  q.Clear();
  q.RunDue();
  EXPECT_EQ(runs, 2);
}

}  // namespace
