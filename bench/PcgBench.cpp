// Our PCG32 beside pcg-cpp's pcg32, in one run: raw outputs and bounded
// floats. Goal: ours at least 0.95 of the reference's speed.
#include <benchmark/benchmark.h>

#include <pcg_random.hpp>

#include <cstdint>

#include "toolkit/Pcg.h"

namespace {

void BM_PcgNextUInt(benchmark::State& state) {
  Velmora::Pcg rng(42, 54);
  for (auto _ : state) benchmark::DoNotOptimize(rng.NextUInt());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PcgNextUInt);

void BM_Pcg32NextUInt(benchmark::State& state) {
  pcg32 rng(42, 54);
  for (auto _ : state) benchmark::DoNotOptimize(rng());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pcg32NextUInt);

void BM_PcgNextFloat(benchmark::State& state) {
  Velmora::Pcg rng(42, 54);
  for (auto _ : state) benchmark::DoNotOptimize(rng.NextFloat(-2.8f, 2.8f));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PcgNextFloat);

// The reference with the same float mapping, so the two differ only in the generator.
void BM_Pcg32NextFloat(benchmark::State& state) {
  pcg32 rng(42, 54);
  const float lo = -2.8f, hi = 2.8f;
  for (auto _ : state) {
    const auto f = static_cast<float>(static_cast<double>(rng()) * 2.3283064365386963e-10);
    benchmark::DoNotOptimize(lo + (hi - lo) * f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pcg32NextFloat);

}  // namespace

BENCHMARK_MAIN();
