#include "app/autopilot/Summary.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/flow/RunResult.h"
#include "game/persistence/ScoreController.h"
#include "services/LocalGameServices.h"

namespace dropshaft {

std::string SummaryLine(const AutopilotStats& stats, int activeScene, const services::LocalGameServices& services) {
  const auto achievements = services.AchievementRows();
  const auto unlocked = std::count_if(achievements.begin(), achievements.end(), [](const auto& a) { return a.unlocked; });
  // What the last end of a run stored: the score shown on screen may be
  // higher, as a combo running at the loss is counted up but not stored.
  const auto last = RunResult::Last();
  return fmt::format(
      "summary frames={} rows={} score={} stored={} best={} combo={} lost={} runs={} continues={} scene={} "
      "signed_in={} achievements={}",
      stats.frames, stats.rows, stats.score, last ? last->score : 0, ScoreController::Score(), stats.longestCombo,
      stats.lost, stats.runs, stats.continues, activeScene, services.IsAuthenticated() ? 1 : 0, unlocked);
}

}  // namespace dropshaft
