#pragma once

#include <cstdint>
#include <string>

namespace dropshaft {

// How a run ended: the menu came, the game scene was loaded again (restart),
// or the program stopped while it was being played.
enum class RunEnd { Menu, Restart, Cut };

// What one run did, as the run line prints it. The same replay always
// gives the same result; `check` folds the ball's path and the score of
// every frame into one number, so two runs that differ anywhere that
// matters differ there.
struct RunReport {
  std::int64_t frames = 0;
  std::int64_t rows = 0;       // platform rows generated
  int score = 0;               // the score the run stands for (InGameUIController::RunScore)
  int combo = 0;               // the longest combo
  int lost = 0;                // balls lost
  int continues = 0;           // continue offers taken
  int pauses = 0;
  RunEnd end = RunEnd::Cut;
  std::uint64_t check = 0;
  bool operator==(const RunReport&) const = default;

  // "run frames=… rows=… score=… combo=… lost=… continues=… pauses=… end=… check=…"
  std::string Line() const;
};

const char* RunEndName(RunEnd end);

}  // namespace dropshaft
