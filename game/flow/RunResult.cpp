/*
 * Keeps the last stored run in process-wide variables, which outlive a scene load. Begin notes
 * what the run is measured against, Stored joins that with the score, and TakeUnshown hands the
 * outcome over once per store.
 */
#include "game/flow/RunResult.h"

namespace dropshaft {
namespace {
std::optional<int> g_bestBefore;
std::optional<std::string> g_daily;
std::optional<RunResult::Result> g_last;
bool g_shown = true;
}  // namespace

RunResult::Verdict RunResult::Result::GetVerdict() const {
  if (!bestBefore) return score > 0 ? Verdict::FirstScore : Verdict::Nothing;
  if (score > *bestBefore) return Verdict::NewBest;
  return score == *bestBefore ? Verdict::EqualsBest : Verdict::BelowBest;
}

void RunResult::Begin(std::optional<int> bestBefore, std::optional<std::string> daily) {
  // A best of 0 is dropped here, so a later score of 5 reads as FirstScore, not NewBest.
  g_bestBefore = bestBefore && *bestBefore > 0 ? bestBefore : std::nullopt;
  g_daily = std::move(daily);
}

void RunResult::Stored(int score, int rows, int combo) {
  // g_bestBefore stays set, so a continued run that stores again is still judged against the best
  // it began with.
  g_last = Result{.score = score, .bestBefore = g_bestBefore, .rows = rows, .combo = combo, .daily = g_daily};
  g_shown = false;
}

std::optional<RunResult::Result> RunResult::Last() { return g_last; }

std::optional<RunResult::Result> RunResult::TakeUnshown() {
  if (g_shown) return std::nullopt;
  g_shown = true;
  return g_last;
}

void RunResult::Forget() {
  g_bestBefore.reset();
  g_daily.reset();
  g_last.reset();
  g_shown = true;
}

}  // namespace dropshaft
