#pragma once

namespace dropshaft {

// The program built on the SDL platform, which the dropshaft program hands
// a run to when it needs a window, a screenshot or the network: its name,
// found next to the running program.
inline constexpr const char* SdlProgramName = "dropshaft-sdl";

// Replaces this process with the SDL program, given the same arguments.
// Returns only when it cannot be started (after a line on stderr saying
// why), with the exit code to end with.
int HandToSdlProgram(char** argv);

}  // namespace dropshaft
