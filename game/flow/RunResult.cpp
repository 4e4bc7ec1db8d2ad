#include "game/flow/RunResult.h"

namespace dropshaft {
namespace {
int g_bestBefore = 0;
std::optional<RunResult::Result> g_last;
bool g_shown = true;
}  // namespace

void RunResult::Begin(int bestBefore) { g_bestBefore = bestBefore; }

void RunResult::Stored(int score) {
  g_last = Result{score, g_bestBefore};
  g_shown = false;
}

std::optional<RunResult::Result> RunResult::Last() { return g_last; }

std::optional<RunResult::Result> RunResult::TakeUnshown() {
  if (g_shown) return std::nullopt;
  g_shown = true;
  return g_last;
}

void RunResult::ForgetForTesting() {
  g_bestBefore = 0;
  g_last.reset();
  g_shown = true;
}

}  // namespace dropshaft
