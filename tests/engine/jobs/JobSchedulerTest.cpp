#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/assembly/EngineAssembly.h"
#include "engine/core/Engine.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"

namespace {
using engine::Allocator;
using engine::JobHandle;
using engine::JobScheduler;
using engine::NativeArray;
using engine::NativeList;

// Appends `count` values starting at `first`; the record is copied into the
// scheduler, the list's storage is shared with the test.
struct FillJob {
  NativeList<int> out;
  int first = 0;
  int count = 0;
  void Execute() {
    for (int i = 0; i < count; ++i) out.Add(first + i);
  }
};

// Holds the worker until the test opens the gate.
struct GateJob {
  std::atomic<bool>* open;
  NativeArray<int> ran;
  void Execute() {
    while (!open->load()) std::this_thread::yield();
    ran[0] = 1;
  }
};

struct ThrowingJob {
  void Execute() { throw std::runtime_error("bad row data"); }
};

// The ordering contract holds whether jobs run on the worker or inline (the
// browser build, which has no threads).
class JobSchedulerContract : public testing::TestWithParam<JobScheduler::Mode> {};
std::string ModeName(const testing::TestParamInfo<JobScheduler::Mode>& mode) {
  return mode.param == JobScheduler::Mode::Worker ? "Worker" : "Inline";
}
INSTANTIATE_TEST_SUITE_P(Modes, JobSchedulerContract,
                         testing::Values(JobScheduler::Mode::Worker, JobScheduler::Mode::Inline), ModeName);

TEST(JobHandle, DefaultHandleCountsAsCompleted) {
  const JobHandle none;
  EXPECT_TRUE(none.IsCompleted());
  none.Complete();  // returns at once
  EXPECT_TRUE(none.IsCompleted());
}

TEST_P(JobSchedulerContract, CompleteWaitsAndMakesTheJobsWritesVisible) {
  JobScheduler scheduler(GetParam());
  FillJob job{NativeList<int>(4, Allocator::TempJob), 10, 5};
  const JobHandle handle = scheduler.Schedule(job);
  handle.Complete();
  EXPECT_TRUE(handle.IsCompleted());
  // The test's copy of the record sees what the scheduler's copy appended.
  ASSERT_EQ(job.out.Length(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(job.out[i], 10 + i);
  handle.Complete();  // again: harmless, nothing changes
  EXPECT_EQ(job.out.Length(), 5);
  job.out.Dispose();
}

TEST(JobScheduler, HandleStaysIncompleteWhileTheJobRuns) {
  JobScheduler scheduler(JobScheduler::Mode::Worker);
  std::atomic<bool> open{false};
  GateJob gate{&open, NativeArray<int>(1, Allocator::TempJob)};
  const JobHandle handle = scheduler.Schedule(gate);
  const JobHandle copy = handle;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(handle.IsCompleted());
  EXPECT_FALSE(copy.IsCompleted());
  open = true;
  copy.Complete();
  EXPECT_TRUE(handle.IsCompleted());
  EXPECT_EQ(gate.ran[0], 1);
  gate.ran.Dispose();
}

TEST_P(JobSchedulerContract, RunsManyJobsInOrder) {
  JobScheduler scheduler(GetParam());
  NativeList<int> shared(0, Allocator::TempJob);
  std::vector<JobHandle> handles;
  constexpr int kJobs = 2000;
  for (int j = 0; j < kJobs; ++j) handles.push_back(scheduler.Schedule(FillJob{shared, j * 3, 3}));
  handles.back().Complete();
  // Jobs run in order, so the last one completing means all of them have.
  for (const JobHandle& h : handles) EXPECT_TRUE(h.IsCompleted());
  ASSERT_EQ(shared.Length(), kJobs * 3);
  for (int i = 0; i < kJobs * 3; ++i) ASSERT_EQ(shared[i], i);
  shared.Dispose();
}

TEST_P(JobSchedulerContract, OneJobAtATimeLikeTheLevelGenerator) {
  // Schedule, poll, complete, read, dispose, over and over: the main-thread
  // pattern of the game, with fresh containers for every batch.
  JobScheduler scheduler(GetParam());
  for (int batch = 0; batch < 500; ++batch) {
    FillJob job{NativeList<int>(8, Allocator::TempJob), batch, 8};
    const JobHandle handle = scheduler.Schedule(job);
    while (!handle.IsCompleted()) std::this_thread::yield();
    handle.Complete();
    ASSERT_EQ(job.out.Length(), 8);
    ASSERT_EQ(job.out[7], batch + 7);
    job.out.Dispose();
  }
}

TEST_P(JobSchedulerContract, DestructionRunsEveryQueuedJob) {
  NativeList<int> shared(0, Allocator::TempJob);
  std::vector<JobHandle> handles;
  {
    JobScheduler scheduler(GetParam());
    for (int j = 0; j < 100; ++j) handles.push_back(scheduler.Schedule(FillJob{shared, j, 1}));
  }
  for (const JobHandle& h : handles) {
    EXPECT_TRUE(h.IsCompleted());
    h.Complete();
  }
  EXPECT_EQ(shared.Length(), 100);
  shared.Dispose();
}

TEST_P(JobSchedulerContract, AFailingJobReportsThroughCompleteAndTheNextStillRuns) {
  JobScheduler scheduler(GetParam());
  const JobHandle bad = scheduler.Schedule(ThrowingJob{});
  EXPECT_THROW(bad.Complete(), std::runtime_error);
  EXPECT_THROW(bad.Complete(), std::runtime_error);  // every call reports it
  EXPECT_TRUE(bad.IsCompleted());

  FillJob next{NativeList<int>(1, Allocator::TempJob), 5, 1};
  scheduler.Schedule(next).Complete();
  EXPECT_EQ(next.out[0], 5);
  next.out.Dispose();
}

TEST_P(JobSchedulerContract, CompletedJobsLeaveNoCopyOfTheirRecordBehind) {
  // The scheduler's copy of the record is dropped on the worker before the
  // job counts as completed, so the owner's handle is the only one left.
  JobScheduler scheduler(GetParam());
  FillJob job{NativeList<int>(1, Allocator::TempJob), 0, 1};
  const auto before = engine::LiveNativeContainers(Allocator::TempJob);
  scheduler.Schedule(job).Complete();
  job.out.Dispose();
  EXPECT_EQ(engine::LiveNativeContainers(Allocator::TempJob), before - 1);
  EXPECT_THROW((void)job.out.Length(), std::logic_error);
}

TEST(JobScheduler, InlineJobsAreCompleteWhenScheduleReturns) {
  JobScheduler scheduler(JobScheduler::Mode::Inline);
  NativeList<int> shared(0, Allocator::TempJob);
  const JobHandle first = scheduler.Schedule(FillJob{shared, 0, 2});
  EXPECT_TRUE(first.IsCompleted()) << "no poll ever sees an inline job pending";
  EXPECT_EQ(shared.Length(), 2);
  scheduler.Schedule(FillJob{shared, 2, 2});
  EXPECT_EQ(shared.Length(), 4) << "a later job sees what the earlier one wrote";
  EXPECT_EQ(shared[3], 3);
  shared.Dispose();
}

TEST(JobScheduler, ThePlatformModeIsInlineExactlyWhereThereAreNoThreads) {
  const JobScheduler scheduler;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  EXPECT_EQ(scheduler.GetMode(), JobScheduler::Mode::Inline);
#else
  EXPECT_EQ(scheduler.GetMode(), JobScheduler::Mode::Worker);
#endif
}

TEST(JobScheduler, AnEngineAssembledWithoutAWorkerRunsItsJobsInline) {
  EXPECT_EQ(engine::AssembleEngine()->Jobs().GetMode(), JobScheduler::kPlatformMode);
  engine::EngineConfig config;
  config.jobsOnWorker = false;
  EXPECT_EQ(engine::AssembleEngine(config)->Jobs().GetMode(), JobScheduler::Mode::Inline);
}

}  // namespace

// A repeatable run polls a job that is still busy and must see it done: the
// poll waits for the worker, and the job's writes are there.
TEST(JobScheduler, RepeatableModeMakesThePollWaitForTheWorker) {
  JobScheduler scheduler(JobScheduler::Mode::Worker);
  scheduler.SetRepeatable(true);
  std::atomic<bool> open{false};
  GateJob job{&open, NativeArray<int>(1, Allocator::TempJob)};
  const JobHandle handle = scheduler.Schedule(job);
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    open.store(true);
  });
  EXPECT_TRUE(handle.IsCompleted());
  EXPECT_EQ(job.ran[0], 1);
  opener.join();
  job.ran.Dispose();
}
