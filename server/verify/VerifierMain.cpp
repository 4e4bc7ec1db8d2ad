// dropshaft-verify FILE: plays a replay again with the game's own headless
// run (no window, sound, input device or data folder: it links no SDL) and
// says whether the run is what it claims. The server runs it in a child
// process with ceilings on its memory and time, one replay per process.
//
// Prints the replayed run's line and
//   verify claimed_score=N replayed_score=M verified|mismatch
// and exits 0 when the run holds, 1 when it does not or the replay is of
// another version of the game, 2 when the file is no replay (one line on
// standard error says why).
#include <cstdio>
#include <string>

#include "game/identity/GameVersion.h"
#include "game/replay/Replay.h"
#include "game/run/PlayReplay.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: dropshaft-verify REPLAY_FILE\n");
    return 2;
  }
  std::string error;
  std::string version;
  const auto replay = dropshaft::Replay::ReadFile(argv[1], error, nullptr, &version);
  if (!version.empty() && version != dropshaft::GameVersion) {
    std::fprintf(stderr, "dropshaft-verify: the replay is of another version of the game\n");
    return 1;
  }
  if (!replay) {
    std::fprintf(stderr, "dropshaft-verify: not a replay that can be played: %s\n", error.c_str());
    return 2;
  }
  const dropshaft::RunReport replayed = dropshaft::PlayReplay(*replay);
  const bool holds = replayed == replay->result;
  std::printf("%s\n", replayed.Line().c_str());
  std::printf("verify claimed_score=%d replayed_score=%d %s\n", replay->score, replayed.score,
              holds ? "verified" : "mismatch");
  return holds ? 0 : 1;
}
