#pragma once

namespace dropshaft {

// Ctrl+C (SIGINT) and SIGTERM for a run that has not started SDL: a headless
// run needs no SDL at all, so it catches them itself and ends as after its
// last frame, with the final saves. A run with a window leaves them to SDL,
// which turns them into its quit event.
void CatchStopSignals();
// True once a stop signal has arrived since CatchStopSignals.
bool StopSignalled();

}  // namespace dropshaft
