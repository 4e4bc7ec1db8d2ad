#pragma once

#include <optional>

namespace dropshaft {

// What the last run of the game scene stored, kept for the process so the
// menu can tell the player when it comes back. A run begins with each load
// of the game scene (a restart begins a new one) and stores its score each
// time it ends; after a continue it may end, and store, again.
// Main thread only.
class RunResult {
 public:
  struct Result {
    int score = 0;       // the value the run stored last
    int bestBefore = 0;  // the stored best as the run began
    // Strictly higher: equalling the best is not a new one.
    bool NewBest() const { return score > bestBefore; }
  };

  // A game scene load begins, with the stored best as it stands.
  static void Begin(int bestBefore);
  // The run ended and stored `score`.
  static void Stored(int score);

  // The last run that stored a score, if any (also once it has been shown).
  static std::optional<Result> Last();
  // The last run, the first time it is asked for after the run stored it;
  // none afterwards, so only the menu visit right after a run tells of it.
  static std::optional<Result> TakeUnshown();

  static void ForgetForTesting();
};

}  // namespace dropshaft
