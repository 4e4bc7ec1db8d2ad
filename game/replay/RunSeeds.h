#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dropshaft {

// The seeds of runs. Every run starts by seeding the two generators that
// shape play from one number: the platform generator (Velmora::Pcg's
// shared instance, which places the rows) and the engine's generator
// (camera shake, the pick of a sound from a group, the seeds of particle
// emitters). The same seed and the same input give the same run.
class RunSeeds {
 public:
  // Seeds both generators. Call it only while no placement job is running
  // (at a scene load, once the old scene is gone).
  static void Apply(std::uint64_t seed);

  // The seed of a process's `index`-th run (from 0) when the process was
  // given `processSeed`: the first run is seeded with it as it stands, the
  // later ones with numbers mixed from it, so no two runs share a shaft.
  static std::uint64_t ForRun(std::uint64_t processSeed, std::int64_t index);

  // A seed nobody can guess: for the runs of an unseeded process.
  static std::uint64_t Fresh();

  // The daily shaft's seed: a function of the date alone, the same for
  // every player on every machine.
  static std::uint64_t Daily(std::chrono::year_month_day date);

  // SplitMix64's output for `x` (one step from state x): a good 64-bit mix.
  static std::uint64_t Mix(std::uint64_t x);
};

// "YYYY-MM-DD" to a valid calendar date, or nothing.
std::optional<std::chrono::year_month_day> ParseDate(std::string_view text);
std::string FormatDate(std::chrono::year_month_day date);
// Today's date in UTC.
std::chrono::year_month_day TodayUtc();

}  // namespace dropshaft
