// One batch of ten platform rows, as the level generator schedules it, run
// directly on this thread. Goal: under 1 µs per row; items/s counts rows.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/base/Vector3.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"
#include "game/world/PlatformsGenerationJob.h"
#include "toolkit/Pcg.h"
#include "toolkit/Rangef.h"

namespace {

void BM_PlatformsJobExecute(benchmark::State& state) {
  constexpr int kRows = 10;
  Velmora::Pcg::SeedDefault(1);
  dropshaft::PlatformsGenerationJob job;
  job.platforms = engine::NativeList<engine::Vector3>(3 * kRows, engine::Allocator::TempJob);
  job.platformLayersCount = kRows;
  // A phone-shaped view at the game's camera: rows about 5.6 units wide.
  job.leftEdgeX = -2.8125f;
  job.rightEdgeX = 2.8125f;
  job.platformsWidthMin = 1.0f;
  job.holeWidth = Velmora::Rangef::Create(1, 3);
  job.height = Velmora::Rangef::Create(1.5f, 3.5f);
  job.y = engine::NativeArray<float>(1, engine::Allocator::TempJob);

  for (auto _ : state) {
    job.platforms.Clear();
    job.y[0] = -1.0f;
    job.Execute();
    benchmark::DoNotOptimize(job.platforms.begin());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  job.platforms.Dispose();
  job.y.Dispose();
}
BENCHMARK(BM_PlatformsJobExecute);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::Init(engine::LogLevel::Off);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
