#pragma once

#include <string>

#include "app/autopilot/Autopilot.h"

namespace services {
class LocalGameServices;
}

namespace dropshaft {

// The one line an autopilot run ends with: "summary" and key=value pairs
// (frames, rows, score, best, combo, lost, runs, continues, scene,
// signed_in, achievements). The same seed and options give the same line.
std::string SummaryLine(const AutopilotStats& stats, int activeScene, const services::LocalGameServices& services);

}  // namespace dropshaft
