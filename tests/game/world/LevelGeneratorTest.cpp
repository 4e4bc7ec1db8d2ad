/*
 * Checks how LevelGenerator builds rows of platforms downwards in batches computed by a background
 * job, takes the results in, paints them and drops rows above the view. Control follows one loop:
 * the target comes near the lowest row, a job is scheduled, later frames wait for it, the rows
 * become entities, and the next update paints them. Comparing rows exactly relies on the shared
 * default Pcg being seeded just before the generator draws from it. Timing is steered by jobs that
 * occupy the scheduler's one worker ahead of the generation job.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/LevelGenerator.h"
#include "support/TestWorld.h"
#include "toolkit/Pcg.h"
#include "toolkit/Rangef.h"
#include "toolkit/Singletons.h"
#include "WorldFixture.h"

namespace {
using dropshaft::LevelGenerator;
using engine::Allocator;
using engine::Color;
using engine::Entity;
using engine::LogLevel;
using engine::Ref;
using engine::Vector3;
using testing_support::TestWorld;

// Must be a seed whose first ten rows include one with two platforms, because the row test looks
// for such a pair.
constexpr std::uint64_t kSeed = 20240611;
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

// The rows a fresh generator must produce: one batch of the placement job
// from the same seed, run here on the test thread.
struct ReferenceBatch {
  // x and y are the platform's position; z carries its width, not a depth.
  std::vector<Vector3> platforms;
  float nextY = 0.0f;
};

// Reseeds the default generator and draws from it, so a caller has to seed again before the
// LevelGenerator under test runs. The widths, gaps and edges have to equal the ones the generator
// uses, because the results are compared for exact equality.
ReferenceBatch Reference(std::uint64_t seed, int rows, float startY = -1.0f) {
  Velmora::Pcg::SeedDefault(seed);
  dropshaft::PlatformsGenerationJob job;
  job.platforms = engine::NativeList<Vector3>(3 * rows, Allocator::TempJob);
  job.platformLayersCount = rows;
  job.leftEdgeX = -world_test::kViewHalfWidth;
  job.rightEdgeX = world_test::kViewHalfWidth;
  job.platformsWidthMin = 1.0f;
  job.holeWidth = Velmora::Rangef::Create(1, 3);
  job.height = Velmora::Rangef::Create(1.5f, 3.5f);
  // The single element is both input and output: the starting height before Execute, and the
  // height for the next batch after it.
  job.y = engine::NativeArray<float>(1, Allocator::TempJob);
  job.y[0] = startY;
  job.Execute();
  // Copied out before Dispose, since the containers are released there.
  ReferenceBatch out{{job.platforms.begin(), job.platforms.end()}, job.y[0]};
  job.platforms.Dispose();
  job.y.Dispose();
  return out;
}

// Holds the scheduler's one worker until released, or until a log line
// appears, so that a generation job queued behind it is still running for
// as many frames as a test needs. Gives up after ten seconds so that a
// broken generator fails the test instead of hanging it.
struct BlockerJob {
  // Behind a shared_ptr so that copies of the job see the same flag and it can outlive the test's
  // own object.
  std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
  const engine::LogCapture* log = nullptr;
  std::string releaseLine;

  void Execute() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!release->load() && !(log != nullptr && log->Contains(LogLevel::Info, releaseLine)) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// Queued behind other jobs and then completed, it shows that the ones before it have finished.
struct NoopJob {
  void Execute() {}
};

class LevelGeneratorTest : public ::testing::Test {
 protected:
  LevelGeneratorTest()
      : world(TestWorld::Options{.screenWidth = world_test::kScreenWidth, .screenHeight = world_test::kScreenHeight}) {
    Velmora::Singletons::Clear();
    // A baseline, so that tests judge only the containers added and freed after this point.
    containersBefore = engine::LiveNativeContainers(Allocator::TempJob);
    camera = &world_test::MakeMainCamera(world.Engine());
    target = &world.Engine().CreateEntity("Target");
    gen = &world.Engine().CreateEntity("Level Generator").AddComponent<LevelGenerator>();
    // The settings are filled in before the first frame, in which the first job is already
    // scheduled.
    gen->platformTemplate = world_test::PlatformTemplate;
    gen->Target = target;
    // Ten rows with gaps of at least 1.5 end at -16 or lower, so one batch is enough until a test
    // moves the target.
    gen->distanceToGenerate = 5;
    gen->colors = {kRed, kGreen, kBlue};
    // Keeps colour changes away from the tests that do not lower it.
    gen->colorChangePlatformsCount = 1000;
    Velmora::Pcg::SeedDefault(kSeed);
  }
  ~LevelGeneratorTest() override { Velmora::Singletons::Clear(); }

  // Rows are checked as well, because GeneratedResultsProcessed is also true while no job is
  // pending.
  bool RunUntilTakenIn(int maxFrames = 30) {
    return world.RunUntil([&] { return !gen->PlatformsLayers().empty() && gen->GeneratedResultsProcessed(); },
                          maxFrames);
  }
  // Asks for the next batch by bringing the target down to the next row height.
  void RequestBatch() {
    target->GetTransform().SetPosition({0, gen->GeneratedY(), 0});
    const int before = gen->PlatformLayersGenerated();
    // A failed ASSERT leaves only this function, so the calling test goes on after it.
    ASSERT_TRUE(world.RunUntil([&] { return gen->PlatformLayersGenerated() > before && gen->GeneratedResultsProcessed(); }, 30));
  }
  std::vector<Ref<Entity>> AllPlatforms() const {
    std::vector<Ref<Entity>> all;
    for (const auto& layer : gen->PlatformsLayers()) all.insert(all.end(), layer.platforms->begin(), layer.platforms->end());
    return all;
  }
  static Color SpriteColor(const Ref<Entity>& p) { return p->GetComponent<engine::SpriteRenderer>()->GetColor(); }

  world_test::Prefs prefs;
  TestWorld world;
  std::ptrdiff_t containersBefore = 0;
  Entity* camera;
  Entity* target;
  LevelGenerator* gen;
};

TEST_F(LevelGeneratorTest, TheFirstBatchStartsAtMinusOneAndGroupsPlatformsIntoRows) {
  // The reference run uses up random numbers, so the seed is set again before the generator draws
  // the same sequence.
  const ReferenceBatch expected = Reference(kSeed, 10);
  Velmora::Pcg::SeedDefault(kSeed);
  ASSERT_TRUE(RunUntilTakenIn());

  const auto& layers = gen->PlatformsLayers();
  ASSERT_EQ(layers.size(), 10u) << "a 5.625-wide row always keeps a platform";
  EXPECT_EQ(gen->PlatformLayersGenerated(), 10);
  EXPECT_EQ(layers[0].y, -1.0f);
  EXPECT_EQ(gen->GeneratedY(), expected.nextY);

  // Every computed platform became an entity, in order, in the row of its y.
  std::size_t next = 0;
  for (std::size_t row = 0; row < layers.size(); ++row) {
    ASSERT_TRUE(layers[row].platforms);
    const auto& platforms = *layers[row].platforms;
    ASSERT_GE(platforms.size(), 1u);
    ASSERT_LE(platforms.size(), 2u);
    if (row > 0) {
      EXPECT_LT(layers[row].y, layers[row - 1].y);
    }
    for (const Ref<Entity>& p : platforms) {
      ASSERT_LT(next, expected.platforms.size());
      // next runs through the flat reference list across row borders, so a platform in the wrong
      // row or order fails here.
      const Vector3 want = expected.platforms[next++];
      ASSERT_TRUE(p);
      EXPECT_EQ(p->GetTransform().Position(), (Vector3{want.x, want.y, 0}));
      EXPECT_EQ(want.y, layers[row].y);
      EXPECT_TRUE(p->CompareTag("Platform"));
      EXPECT_EQ(p->GetComponent<engine::SpriteRenderer>()->Size(), (engine::Vector2{want.z, world_test::kPlatformHeight}));
      EXPECT_EQ(p->GetComponent<engine::BoxCollider2D>()->Size(), (engine::Vector2{want.z, world_test::kPlatformHeight}));
    }
  }
  EXPECT_EQ(next, expected.platforms.size());
  EXPECT_EQ(engine::LiveNativeContainers(Allocator::TempJob), containersBefore) << "job containers are freed";

  // Test frames take microseconds, so the worker may not even have woken up
  // by the fourth pass: either line may close the job, exactly one does.
  const std::regex doneLine(
      R"(Platforms generation job took [0-3] frames to complete\.|)"
      R"(Platforms generation job took longer than 4 to complete, wherefore it was completed forcefully\.)");
  int done = 0;
  for (const std::string& line : world.Log().Texts(LogLevel::Info)) done += std::regex_match(line, doneLine) ? 1 : 0;
  EXPECT_EQ(done, 1) << ::testing::PrintToString(world.Log().Texts(LogLevel::Info));

  // New platforms show the template's colour until the next painting step.
  EXPECT_EQ(SpriteColor(layers[0].platforms->front()), world_test::kTemplateColor);
  world.RunFrames(1);
  for (const Ref<Entity>& p : AllPlatforms()) EXPECT_EQ(SpriteColor(p), kRed);
  EXPECT_TRUE(gen->GeneratedResultsProcessed()) << "no job while the rows reach far enough";
}

// Painting touches only what needs it: rows taken in later, while the
// colour holds, must still get it.
TEST_F(LevelGeneratorTest, RowsTakenInWhileTheColourHoldsArePaintedToo) {
  // Seven rows lower the height by 10.5 to 24.5, so going from -1 to -150 takes 7 to 15 batches.
  // Each is taken in by its fourth pass at the latest, which fits in 120 frames.
  gen->distanceToGenerate = 150;
  gen->platformLayersPerJob = 7;
  gen->colorChangePlatformsCount = 1000;
  world.RunFrames(120);
  ASSERT_GT(gen->PlatformLayersGenerated(), 3 * 7) << "several batches";
  ASSERT_TRUE(gen->GeneratedResultsProcessed());
  // Rows are painted in the update after they were taken in, so the last batch may need one more
  // frame.
  world.RunFrames(1);
  for (const Ref<Entity>& p : AllPlatforms()) EXPECT_EQ(SpriteColor(p), kRed);
}

TEST_F(LevelGeneratorTest, ASecondJobNeverStartsBeforeTheFirstIsTakenIn) {
  gen->distanceToGenerate = 150;
  gen->platformLayersPerJob = 7;
  int batches = 0;
  for (int frame = 0; frame < 120; ++frame) {
    const int before = gen->PlatformLayersGenerated();
    world.RunFrames(1);
    const auto live = engine::LiveNativeContainers(Allocator::TempJob) - containersBefore;
    // The two containers are the platform list and the one-element height array; four would mean
    // that two jobs overlap.
    EXPECT_TRUE(live == 0 || live == 2) << "one job's list and array at most, frame " << frame;
    const int added = gen->PlatformLayersGenerated() - before;
    EXPECT_TRUE(added == 0 || added == 7) << "rows arrive in whole batches, frame " << frame;
    batches += added > 0 ? 1 : 0;
  }
  // A job starts only while the height is above -150, so the last batch goes at most 7 * 3.5 =
  // 24.5 further, to -174.5.
  EXPECT_GE(gen->GeneratedY(), -150.0f - 7 * 3.5f);
  EXPECT_LE(gen->GeneratedY(), -150.0f);
  EXPECT_EQ(gen->PlatformLayersGenerated(), batches * 7);
  EXPECT_TRUE(gen->GeneratedResultsProcessed());
  EXPECT_EQ(static_cast<int>(gen->PlatformsLayers().size()), batches * 7) << "nothing is above the view yet";
}

TEST_F(LevelGeneratorTest, AJobThatIsDoneIsLoggedWithTheFramesItWasWaitedFor) {
  BlockerJob blocker;
  // Queued before the first frame, so it sits ahead of the generation job on the single worker.
  world.Engine().Jobs().Schedule(blocker);
  world.RunFrames(2);  // scheduled in the first frame's update, waited for twice
  EXPECT_FALSE(gen->GeneratedResultsProcessed());
  EXPECT_EQ(gen->ElapsedJobFrames(), 2);
  blocker.release->store(true);
  // The worker runs jobs in order: once this one is done, so is the generation.
  world.Engine().Jobs().Schedule(NoopJob{}).Complete();
  // Without that wait, this pass might find the job still running and count a third frame.
  world.RunFrames(1);
  EXPECT_TRUE(gen->GeneratedResultsProcessed());
  EXPECT_EQ(gen->PlatformsLayers().size(), 10u);
  EXPECT_EQ(gen->ElapsedJobFrames(), 0);
  EXPECT_EQ(world.Log().Count(LogLevel::Info, "Platforms generation job took 2 frames to complete."), 1u);
}

TEST_F(LevelGeneratorTest, AJobStillRunningAtTheFourthPassIsCompletedByForce) {
  const std::string forced =
      "Platforms generation job took longer than 4 to complete, wherefore it was completed forcefully.";
  BlockerJob blocker;
  blocker.log = &world.Log();
  // The fourth pass blocks the main thread, so the test cannot set release by then. The blocker
  // watches for the forced line instead, which is logged before the wait begins.
  blocker.releaseLine = forced;
  world.Engine().Jobs().Schedule(blocker);

  world.RunFrames(3);
  EXPECT_FALSE(gen->GeneratedResultsProcessed());
  EXPECT_EQ(gen->ElapsedJobFrames(), 3);
  EXPECT_FALSE(world.Log().Contains(LogLevel::Info, forced));

  world.RunFrames(1);  // the fourth pass logs, waits on the main thread and takes the rows in
  EXPECT_EQ(world.Log().Count(LogLevel::Info, forced), 1u);
  EXPECT_TRUE(gen->GeneratedResultsProcessed());
  EXPECT_EQ(gen->PlatformsLayers().size(), 10u);
  EXPECT_EQ(gen->ElapsedJobFrames(), 0) << "the count restarts for the next job";
  EXPECT_EQ(engine::LiveNativeContainers(Allocator::TempJob), containersBefore);

  // The next job is waited for from zero again.
  BlockerJob second;
  // Scheduled before the target moves, so that it is ahead of the next generation job.
  world.Engine().Jobs().Schedule(second);
  target->GetTransform().SetPosition({0, gen->GeneratedY(), 0});
  world.RunFrames(1);
  EXPECT_EQ(gen->ElapsedJobFrames(), 1);
  second.release->store(true);
  world.Engine().Jobs().Schedule(NoopJob{}).Complete();
  world.RunFrames(1);
  EXPECT_EQ(world.Log().Count(LogLevel::Info, "Platforms generation job took 1 frames to complete."), 1u);
}

TEST_F(LevelGeneratorTest, RowQuestionsCompareHeightsAndRowPositions) {
  ASSERT_TRUE(RunUntilTakenIn());
  const auto& layers = gen->PlatformsLayers();
  const Ref<Entity> p3 = layers[3].platforms->front();
  const Ref<Entity> p4 = layers[4].platforms->back();
  const Ref<Entity> none;

  EXPECT_TRUE(gen->IsNextLevelPlatform(p3, p4));
  EXPECT_FALSE(gen->IsNextLevelPlatform(p4, p3));
  EXPECT_FALSE(gen->IsSameLevelPlatform(p3, p4));
  EXPECT_FALSE(gen->IsSameLevelPlatform(p4, p3));
  EXPECT_FALSE(gen->IsNextLevelPlatform(p3, layers[5].platforms->front())) << "two rows on is not next";
  EXPECT_FALSE(gen->IsSameLevelPlatform(none, p3));
  // With an empty previous platform the row positions do not decide: p3 is in the fourth row, yet
  // it counts as next.
  EXPECT_TRUE(gen->IsNextLevelPlatform(none, p3));

  // Both platforms of one row, in both orders.
  const LevelGenerator::PlatformsLayer* pair = nullptr;
  for (const auto& layer : layers)
    if (layer.platforms->size() == 2) pair = &layer;
  ASSERT_NE(pair, nullptr) << "the seed gives at least one row with two platforms";
  const Ref<Entity> left = (*pair->platforms)[0], right = (*pair->platforms)[1];
  EXPECT_LT(left->GetTransform().Position().x, right->GetTransform().Position().x) << "left to right";
  EXPECT_TRUE(gen->IsSameLevelPlatform(left, right));
  EXPECT_TRUE(gen->IsSameLevelPlatform(right, left));
  EXPECT_FALSE(gen->IsNextLevelPlatform(left, right));
  EXPECT_FALSE(gen->IsNextLevelPlatform(right, left));

  // A platform in no row has position -1.
  Entity& stray = world.Engine().Instantiate(world_test::PlatformTemplate, {0, 50, 0});
  const Ref<Entity> loose(&stray);
  EXPECT_TRUE(gen->IsNextLevelPlatform(loose, layers[0].platforms->front())) << "-1 + 1 is the first row";
  EXPECT_FALSE(gen->IsNextLevelPlatform(loose, p3));
  EXPECT_FALSE(gen->IsNextLevelPlatform(p3, loose));

  const LevelGenerator::PlatformsLayer found = gen->GetPlatformsLayer(p3);
  EXPECT_EQ(found.y, layers[3].y);
  // found is a copy of the layer, but the list in it is shared, so the same list pointer is
  // expected.
  EXPECT_EQ(found.platforms, layers[3].platforms) << "the row's own list";
  // A platform in no row gives a layer with a null list, so callers have to test the list before
  // they use it.
  const LevelGenerator::PlatformsLayer missing = gen->GetPlatformsLayer(loose);
  EXPECT_EQ(missing.y, 0.0f);
  EXPECT_EQ(missing.platforms, nullptr);
}

TEST_F(LevelGeneratorTest, EveryRowAboveTheLimitGoesInOneFrame) {
  ASSERT_TRUE(RunUntilTakenIn());
  const auto& layers = gen->PlatformsLayers();
  const std::vector<Ref<Entity>> firstRow = *layers[0].platforms;
  const std::vector<Ref<Entity>> secondRow = *layers[1].platforms;
  const float thirdY = layers[2].y;
  // Holds on to the first row's list itself, so its slots can be read after the generator has
  // dropped the row.
  const auto shared = layers[0].platforms;
  // The limit is one view height (10) above the top of the view (camera y + 5).
  camera->GetTransform().SetPosition({0, (layers[1].y + layers[2].y) / 2 - 15, -10});

  // The limit, camera y + 15, now lies halfway between the second and third rows, so two of the
  // ten rows go and eight stay.
  world.RunFrames(1);
  ASSERT_EQ(gen->PlatformsLayers().size(), 8u);
  EXPECT_EQ(gen->PlatformsLayers()[0].y, thirdY);
  for (const auto& p : firstRow) EXPECT_FALSE(p) << "destroyed";
  for (const auto& p : secondRow) EXPECT_FALSE(p) << "destroyed";
  for (const auto& p : *shared) EXPECT_TRUE(p.Id().IsNone()) << "a released row's slots are cleared";

  // A recycled platform as the previous one behaves like none.
  const Ref<Entity> gone = secondRow.front();
  const Ref<Entity> alive = gen->PlatformsLayers()[3].platforms->front();
  EXPECT_FALSE(gen->IsSameLevelPlatform(gone, alive));
  EXPECT_TRUE(gen->IsNextLevelPlatform(gone, alive));
}

TEST_F(LevelGeneratorTest, ColoursChangeAt20_40And80RowsEachFadeEndingWithSound1) {
  world_test::SoundBoard sounds(world.Engine());
  // Thresholds double from 20 to 40, 80 and 160 while batches add 20 rows, so the checks fall at
  // 20, 40, 60 and 80 rows and the third finds nothing due.
  gen->colorChangePlatformsCount = 20;
  gen->platformLayersPerJob = 20;
  gen->colorChangeDuration = 0.1f;  // six frames

  struct Change {
    const char* line;
    Color from, to;
  };
  const Change changes[] = {
      {"Changing platforms color at 20 total platforms to color[1].", kRed, kGreen},
      {"Changing platforms color at 40 total platforms to color[2].", kGreen, kBlue},
      {nullptr, kBlue, kBlue},  // 60 rows: the threshold has doubled to 80
      {"Changing platforms color at 80 total platforms to color[0].", kBlue, kRed},
  };
  ASSERT_TRUE(RunUntilTakenIn());
  for (std::size_t batch = 0; batch < std::size(changes); ++batch) {
    if (batch > 0) RequestBatch();
    const Change& c = changes[batch];
    world.RunFrames(1);  // the check runs in the update after the rows arrived
    if (c.line == nullptr) {
      EXPECT_EQ(gen->NextColorChange(), 80);
      EXPECT_EQ(gen->CurrentColorIndex(), 2);
      continue;
    }
    EXPECT_TRUE(world.Log().Contains(LogLevel::Info, c.line)) << batch;
    EXPECT_EQ(gen->LerpedColor(), c.from) << "a fade starts at its first colour";
    // Two frames on, about a third of the six-frame fade is done, so the colour lies between both
    // ends.
    world.RunFrames(2);
    const Color mid = gen->LerpedColor();
    EXPECT_NE(mid, c.from);
    EXPECT_NE(mid, c.to);
    world.RunFrames(1);  // painting comes before the fade's step in a frame
    for (const Ref<Entity>& p : AllPlatforms()) EXPECT_EQ(SpriteColor(p), mid) << "every live platform is painted";
    EXPECT_FALSE(sounds.Playing(1)) << "sound 1 comes at the end of the fade, batch " << batch;
    ASSERT_TRUE(world.RunUntil([&] { return sounds.Playing(1); }, 5)) << batch;
    const Color end = gen->LerpedColor();
    // One of six steps changes a channel by up to 1/6, so the fade may end one step short of the
    // target.
    EXPECT_NEAR(end.r, c.to.r, 1.0f / 6 + 1e-4f);
    EXPECT_NEAR(end.g, c.to.g, 1.0f / 6 + 1e-4f);
    EXPECT_NEAR(end.b, c.to.b, 1.0f / 6 + 1e-4f);
    world.RunFrames(5);
    EXPECT_FALSE(sounds.Playing(1));
    EXPECT_EQ(gen->LerpedColor(), end) << "the fade has ended";
  }
  std::size_t changeLines = 0;
  for (const std::string& line : world.Log().Texts(LogLevel::Info))
    changeLines += line.starts_with("Changing platforms color") ? 1 : 0;
  // Three lines in all, so the 60-row check logged no change of its own.
  EXPECT_EQ(changeLines, 3u);
  EXPECT_EQ(gen->CurrentColorIndex(), 0);
  EXPECT_EQ(gen->NextColorChange(), 160);
}

TEST_F(LevelGeneratorTest, AnEmptyPaletteIsReportedOnceAndPlatformsKeepTheTemplateColour) {
  gen->colors.clear();
  // The first ten rows already pass this threshold, so a change would be due at once if there were
  // a palette.
  gen->colorChangePlatformsCount = 1;
  ASSERT_TRUE(RunUntilTakenIn());
  // Ten more frames would bring out a repeated error, since the whole list of errors is compared.
  world.RunFrames(10);
  EXPECT_EQ(world.Log().Texts(LogLevel::Error),
            std::vector<std::string>{"LevelGenerator has no platform colours; platforms keep their template's colour."});
  for (const Ref<Entity>& p : AllPlatforms()) EXPECT_EQ(SpriteColor(p), world_test::kTemplateColor);
  for (const std::string& line : world.Log().Texts(LogLevel::Info))
    EXPECT_FALSE(line.starts_with("Changing platforms color")) << line;
}

TEST_F(LevelGeneratorTest, RegistersWhileItLives) {
  world.RunFrames(1);
  EXPECT_EQ(Velmora::Singletons::Get<LevelGenerator>(), gen);
  world.Engine().Destroy(gen->Id());
  // The registry is checked after a frame has run; from here on gen points at a destroyed
  // component and must not be used.
  world.RunFrames(1);
  EXPECT_FALSE(Velmora::Singletons::Has<LevelGenerator>());
}

}  // namespace
