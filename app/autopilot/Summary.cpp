#include "app/autopilot/Summary.h"

#include <fmt/format.h>

#include "game/flow/RunResult.h"
#include "game/profile/ScoreController.h"

namespace dropshaft {

const char* LinkWord(services::ServiceLink link) {
  switch (link) {
    case services::ServiceLink::Local: return "local";
    case services::ServiceLink::SignedOut: return "signed-out";
    case services::ServiceLink::Connecting: return "connecting";
    case services::ServiceLink::Online: return "online";
    case services::ServiceLink::Offline: return "offline";
    case services::ServiceLink::Refused: return "refused";
  }
  return "local";
}

std::string SummaryLine(const AutopilotStats& stats, int activeScene, const ServicesStanding& services) {
  // `score` is the score the last run stands for, `stored` what its last
  // end stored: one number for a run that ended. The points counted up on
  // screen after the end (a combo running at the loss) are in neither.
  const auto last = RunResult::Last();
  return fmt::format(
      "summary frames={} rows={} score={} stored={} best={} combo={} lost={} runs={} continues={} scene={} "
      "signed_in={} achievements={} online={} sent={}",
      stats.frames, stats.rows, stats.runScore, last ? last->score : 0, ScoreController::Score(), stats.longestCombo,
      stats.lost, stats.runs, stats.continues, activeScene, services.signedIn ? 1 : 0, services.achievements,
      LinkWord(services.online), services.sent);
}

}  // namespace dropshaft
