#pragma once

#include "game/replay/Replay.h"
#include "game/replay/RunReport.h"

namespace dropshaft {

// Plays `replay` back headless, as fast as it goes, and reports what the run
// did: the game as it was recorded (its settings, its screen, its clients,
// its seed and its input), with no window, sound, input device or data
// folder. The report equals the replay's `result` when the replay is what
// it claims; --verify, a headless --replay and the server's verifier stand
// on it. Nothing of the player's is touched, and a second call in the same
// process reports the same as a fresh process would. Main thread only; no
// other game may be running.
//
// The replay must be of this game's version (GameVersion): one of another
// version plays out differently, and the callers refuse it first.
RunReport PlayReplay(const Replay& replay);
// The same, taking the replay's input over rather than copying it.
RunReport PlayReplay(Replay&& replay);

}  // namespace dropshaft
