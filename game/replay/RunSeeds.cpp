/*
 * Makes the 64-bit number a run starts from, out of a process seed, a calendar date or the
 * system's random device, and hands it to both generators. Later runs and daily shafts pass
 * through Mix, so neighbouring indices or dates give unrelated numbers. The date helpers turn text
 * into a checked date for Daily and back again.
 */
#include "game/replay/RunSeeds.h"

#include <charconv>
#include <random>

#include <fmt/format.h>

#include "engine/base/Random.h"
#include "toolkit/Pcg.h"

namespace dropshaft {
namespace {
// Keeps daily seeds apart from the small numbers people pass to --seed.
constexpr std::uint64_t DailySalt = 0x6461696c79736866ULL;  // "dailyshf"
}  // namespace

void RunSeeds::Apply(std::uint64_t seed) {
  Velmora::Pcg::SeedDefault(seed);
  engine::Random::InitState(seed);
}

std::uint64_t RunSeeds::Mix(std::uint64_t x) {
  std::uint64_t z = x + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30u)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27u)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31u);
}

std::uint64_t RunSeeds::ForRun(std::uint64_t processSeed, std::int64_t index) {
  if (index <= 0) return processSeed;
  // Mixing the index before the XOR keeps simple pairs apart: 4 ^ 1 and 6 ^ 3 are both 5, so
  // without it seed 4's run 1 would equal seed 6's run 3.
  return Mix(processSeed ^ Mix(static_cast<std::uint64_t>(index)));
}

std::uint64_t RunSeeds::Fresh() {
  std::random_device device;
  // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(device()) << 32u) ^ device();
}

std::uint64_t RunSeeds::Daily(std::chrono::year_month_day date) {
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  return Mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(days)) ^ DailySalt);
}

std::optional<std::chrono::year_month_day> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int value = 0;
    const char* begin = text.data() + at;
    // Digits are checked first because from_chars would take "-123" as a number and read "1a" as
    // 1.
    for (std::size_t i = 0; i < length; ++i)
      if (begin[i] < '0' || begin[i] > '9') return std::nullopt;
    std::from_chars(begin, begin + length, value);
    return value;
  };
  const auto y = number(0, 4);
  const auto m = number(5, 2);
  const auto d = number(8, 2);
  if (!y || !m || !d) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                                         std::chrono::day{static_cast<unsigned>(*d)}};
  // Rejects well-formed text that names no day, such as 2023-02-29.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string FormatDate(std::chrono::year_month_day date) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

std::chrono::year_month_day TodayUtc() {
  return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
}

}  // namespace dropshaft
