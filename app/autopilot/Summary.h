#pragma once

#include <string>

#include "app/autopilot/Autopilot.h"

namespace services {
class LocalGameServices;
}

namespace dropshaft {

// The one line an autopilot run ends with: "summary" and key=value pairs
// (frames, rows, score, stored, best, combo, lost, runs, continues, scene,
// signed_in, achievements). `score` is what the last game scene showed,
// `stored` what the last end of a run stored (0 before any), which leaves
// out a combo still running at the loss. The same seed and options give
// the same line.
std::string SummaryLine(const AutopilotStats& stats, int activeScene, const services::LocalGameServices& services);

}  // namespace dropshaft
