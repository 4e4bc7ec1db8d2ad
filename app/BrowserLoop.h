#pragma once

#include "app/RunOptions.h"

namespace dropshaft {

// The browser build's run: the page owns the main loop, so the session's
// frames run from the browser's per-frame callback instead of a loop of our
// own. Starts the session and returns; the frames go on after main has
// returned, until the session ends (its summary line is printed then, and
// the page's Module.onGameEnded, if any, gets the exit code). Returns the
// exit code when the session cannot start, else nothing is left to say.
//
// Also connects the page: every store write syncs the data folder to
// IndexedDB, and the page's device-motion readings reach the engine as an
// accelerometer (dropshaft_feed_accelerometer).
int RunInBrowser(RunOptions options);

}  // namespace dropshaft
