#include <gtest/gtest.h>

#include <pcg_random.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Vector3.h"
#include "engine/jobs/JobScheduler.h"
#include "game/world/PlatformsGenerationJob.h"
#include "toolkit/Pcg.h"
#include "toolkit/Rangef.h"
#include "support/CaseName.h"

namespace {
using dropshaft::PlatformsGenerationJob;
using engine::Allocator;
using engine::LogLevel;
using engine::Vector3;
using Velmora::Rangef;

// A job record with the level generator's tuning and fresh containers.
PlatformsGenerationJob MakeJob(int count, float startY, float left = -2.8f, float right = 2.8f) {
  PlatformsGenerationJob job;
  job.platforms = engine::NativeList<Vector3>(3 * (count > 0 ? count : 1), Allocator::TempJob);
  job.platformLayersCount = count;
  job.leftEdgeX = left;
  job.rightEdgeX = right;
  job.platformsWidthMin = 1.0f;
  job.holeWidth = Rangef::Create(1, 3);
  job.height = Rangef::Create(1.5f, 3.5f);
  job.y = engine::NativeArray<float>(1, Allocator::TempJob);
  job.y[0] = startY;
  return job;
}

void Dispose(PlatformsGenerationJob& job) {
  job.platforms.Dispose();
  job.y.Dispose();
}

std::vector<Vector3> Platforms(const PlatformsGenerationJob& job) {
  return {job.platforms.begin(), job.platforms.end()};
}

// The independent reference stream: pcg-cpp's pcg32 with the same seed, its
// outputs scaled into the bounds the way the generator defines floats.
struct ReferenceDraws {
  explicit ReferenceDraws(std::uint64_t seed) : rng(seed) {}
  float Next(float lo, float hi) {
    const auto f = static_cast<float>(rng() / 4294967296.0);
    return lo + (hi - lo) * f;
  }
  pcg32 rng;
};

struct RowCase {
  const char* name;
  float left, right, holeCenter, holeSize;
  std::vector<Vector3> expected;  // y is filled in by the test
};

class PlaceRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(PlaceRow, KeepsTheSidesOfTheHoleThatAreWideEnough) {
  const RowCase& c = GetParam();
  PlatformsGenerationJob job = MakeJob(1, 0.0f, c.left, c.right);
  constexpr float rowY = -7.25f;
  const int placed = job.PlaceRow(rowY, c.holeCenter, c.holeSize);
  const std::vector<Vector3> got = Platforms(job);
  ASSERT_EQ(placed, static_cast<int>(c.expected.size())) << c.name;
  ASSERT_EQ(got.size(), c.expected.size()) << c.name;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].x, c.expected[i].x) << c.name << " platform " << i;
    EXPECT_EQ(got[i].y, rowY) << c.name << " platform " << i;  // bit-identical row height
    EXPECT_FLOAT_EQ(got[i].z, c.expected[i].z) << c.name << " platform " << i;
  }
  Dispose(job);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceRow,
    ::testing::Values(
        RowCase{"hole in the middle", -2.8f, 2.8f, 0.0f, 2.0f, {{-1.9f, 0, 1.8f}, {1.9f, 0, 1.8f}}},
        RowCase{"hole left of centre", -2.8f, 2.8f, -0.5f, 2.0f, {{-2.15f, 0, 1.3f}, {1.65f, 0, 2.3f}}},
        // The 0.3-wide left piece is dropped: the row is open from its left edge to -0.5.
        RowCase{"narrow left piece", -2.8f, 2.8f, -1.5f, 2.0f, {{1.15f, 0, 3.3f}}},
        RowCase{"hole past the left edge", -2.8f, 2.8f, -2.5f, 2.0f, {{0.65f, 0, 4.3f}}},
        RowCase{"hole past the right edge", -2.8f, 2.8f, 2.8f, 3.0f, {{-0.75f, 0, 4.1f}}},
        RowCase{"piece exactly the minimum", 0.0f, 5.0f, 2.0f, 2.0f, {{0.5f, 0, 1.0f}, {4.0f, 0, 2.0f}}},
        // A narrow view keeps the drawn hole: a wide one leaves pieces too
        // narrow to keep, and the row is skipped as on any view.
        RowCase{"wide hole on a narrow row", -1.3f, 1.3f, 0.8f, 3.0f, {}},
        RowCase{"wide hole on a narrow row, one side left", -1.3f, 1.3f, -0.6f, 1.4f, {{0.7f, 0, 1.2f}}},
        RowCase{"hole past both pieces' minimum", -1.5f, 1.5f, -0.5f, 2.5f, {}},
        // A hole over the whole row leaves it open: never a slab with no way through.
        RowCase{"hole covers the row", -0.4f, 0.4f, 0.0f, 2.0f, {}},
        RowCase{"hole exactly as wide as the row", -1.0f, 1.0f, 0.0f, 2.0f, {}},
        RowCase{"both sides too narrow", -1.0f, 1.0f, 0.0f, 1.0f, {}}),
    testing_support::NamedCase{});

TEST(PlatformsGenerationJob, ASkippedRowIsLoggedWithItsHeight) {
  PlatformsGenerationJob job = MakeJob(1, 0.0f, -1.0f, 1.0f);
  engine::LogCapture log;
  EXPECT_EQ(job.PlaceRow(-3.5f, 0.0f, 1.0f), 0);
  EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"Platforms layer at y: -3.5 was skipped!"});
  EXPECT_EQ(job.platforms.Length(), 0);

  log.Clear();
  // A hole as wide as the row: the row is open, and says so like any skipped row.
  EXPECT_EQ(job.PlaceRow(-4.0f, 0.0f, 2.0f), 0);
  EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"Platforms layer at y: -4 was skipped!"});
  EXPECT_EQ(job.platforms.Length(), 0);
  Dispose(job);
}

TEST(PlatformsGenerationJob, ACountOfZeroOrLessDoesNothing) {
  for (const int count : {0, -3}) {
    Velmora::Pcg::SeedDefault(77);
    PlatformsGenerationJob job = MakeJob(count, -1.0f);
    engine::LogCapture log;
    job.Execute();
    EXPECT_EQ(job.platforms.Length(), 0) << count;
    EXPECT_EQ(job.y[0], -1.0f) << count;
    EXPECT_TRUE(log.Lines().empty()) << count;
    pcg32 reference(77);
    EXPECT_EQ(Velmora::Pcg::Default().NextUInt(), reference()) << "nothing may be drawn";
    Dispose(job);
  }
}

TEST(PlatformsGenerationJob, RowsFollowTheDrawsCentreWidthGapInOrder) {
  for (const std::uint64_t seed : {1ull, 42ull, 20240601ull, 0xDEADBEEFCAFEull, ~0ull}) {
    constexpr int kRows = 10;
    Velmora::Pcg::SeedDefault(seed);
    PlatformsGenerationJob job = MakeJob(kRows, -1.0f);
    job.Execute();

    // Rebuild the batch from the reference stream, row by row.
    ReferenceDraws draws(seed);
    PlatformsGenerationJob expected = MakeJob(kRows, -1.0f);
    float y = -1.0f;
    for (int row = 0; row < kRows; ++row) {
      const float c = draws.Next(-2.8f, 2.8f);
      const float w = draws.Next(1.0f, 3.0f);
      expected.PlaceRow(y, c, w);
      y = y - draws.Next(1.5f, 3.5f);
    }
    const std::vector<Vector3> got = Platforms(job);
    EXPECT_EQ(got, Platforms(expected)) << seed;
    EXPECT_EQ(job.y[0], y) << "incoming height minus the gaps, seed " << seed;
    EXPECT_EQ(Velmora::Pcg::Default().NextUInt(), draws.rng()) << "exactly three draws per row, seed " << seed;

    // What the level generator relies on: rows descend, a row's platforms
    // share its y, and every platform is wide enough and inside the row.
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_GE(got[i].z, 1.0f);
      EXPECT_GE(got[i].x - got[i].z / 2, -2.8f - 1e-5f);
      EXPECT_LE(got[i].x + got[i].z / 2, 2.8f + 1e-5f);
      if (i > 0) {
        EXPECT_LE(got[i].y, got[i - 1].y);
        if (got[i].y == got[i - 1].y) {
          EXPECT_LT(got[i - 1].x, got[i].x) << "left platform first";
        }
      }
    }
    Dispose(job);
    Dispose(expected);
  }
}

TEST(PlatformsGenerationJob, SkippedRowsWarnAndStillUseUpTheirHeight) {
  // A 3-unit row with holes of 1 to 2 units leaves at most 2 units of
  // platform, never the 2.5 required: every row is skipped.
  constexpr std::uint64_t seed = 9001;
  Velmora::Pcg::SeedDefault(seed);
  PlatformsGenerationJob job = MakeJob(4, 10.0f, -1.5f, 1.5f);
  job.platformsWidthMin = 2.5f;
  job.holeWidth = Rangef::Create(1, 2);
  engine::LogCapture log;
  job.Execute();

  ReferenceDraws draws(seed);
  std::vector<std::string> expectedWarnings;
  float y = 10.0f;
  for (int row = 0; row < 4; ++row) {
    expectedWarnings.push_back("Platforms layer at y: " + engine::GeneralFloat(y) + " was skipped!");
    draws.Next(-1.5f, 1.5f);
    draws.Next(1.0f, 2.0f);
    y = y - draws.Next(1.5f, 3.5f);
  }
  EXPECT_EQ(job.platforms.Length(), 0);
  EXPECT_EQ(log.Texts(LogLevel::Warning), expectedWarnings);
  EXPECT_EQ(job.y[0], y);
  Dispose(job);
}

TEST(PlatformsGenerationJob, RunsOnTheSchedulerAndBatchesContinueTheStream) {
  constexpr std::uint64_t seed = 123456789;
  Velmora::Pcg::SeedDefault(seed);
  engine::JobScheduler scheduler;
  const auto liveBefore = engine::LiveNativeContainers(Allocator::TempJob);

  std::vector<Vector3> all;
  float generatedY = -1.0f;
  for (int batch = 0; batch < 3; ++batch) {
    PlatformsGenerationJob job = MakeJob(10, generatedY);
    const int capacity = job.platforms.Capacity();
    scheduler.Schedule(job).Complete();
    EXPECT_EQ(job.platforms.Capacity(), capacity) << "appends must not reallocate";
    all.insert(all.end(), job.platforms.begin(), job.platforms.end());
    generatedY = job.y[0];
    Dispose(job);
  }
  EXPECT_EQ(engine::LiveNativeContainers(Allocator::TempJob), liveBefore);

  // Three batches of ten rows equal one batch of thirty from the same seed.
  Velmora::Pcg::SeedDefault(seed);
  PlatformsGenerationJob single = MakeJob(30, -1.0f);
  single.Execute();
  EXPECT_EQ(all, Platforms(single));
  EXPECT_EQ(single.y[0], generatedY);
  Dispose(single);
}

}  // namespace
