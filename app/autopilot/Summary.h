#pragma once

#include <string>

#include "app/autopilot/Autopilot.h"
#include "services/GameServices.h"

namespace dropshaft {

// What the summary says of the game service at the end.
struct ServicesStanding {
  bool signedIn = false;
  int achievements = 0;  // unlocked
  services::ServiceLink online = services::ServiceLink::Local;
  int sent = 0;  // runs the server accepted in this process
};

// The one line an autopilot run ends with: "summary" and key=value pairs
// (frames, rows, score, stored, best, combo, lost, runs, continues, scene,
// signed_in, achievements, online, sent). `score` is what the last game
// scene showed, `stored` what the last end of a run stored (0 before any),
// which leaves out a combo still running at the loss. `online` is how the
// game stood with its server at the end (local: it has none; signed-out,
// connecting, online, offline, refused), `sent` how many runs the server
// took. The same seed and options give the same line.
std::string SummaryLine(const AutopilotStats& stats, int activeScene, const ServicesStanding& services);

// The summary's word for a link.
const char* LinkWord(services::ServiceLink link);

}  // namespace dropshaft
