#pragma once

#include <optional>
#include <string>

namespace dropshaft {

// What the last run of the game scene stored, kept for the process so the
// menu can tell the player when it comes back. A run begins with each load
// of the game scene (a restart begins a new one) and stores its score each
// time it ends; after a continue it may end, and store, again.
// Main thread only.
class RunResult {
 public:
  // How the run's score stands against the best it began with.
  enum class Verdict {
    Nothing,     // no earlier best and nothing scored
    FirstScore,  // no earlier best: the first score ever (of this shaft)
    NewBest,     // an earlier best existed and was beaten
    EqualsBest,
    BelowBest,
  };

  struct Result {
    int score = 0;                  // the value the run stored last
    std::optional<int> bestBefore;  // the best as the run began; none when there was none
    int rows = 0;                   // platform rows the ball reached
    int combo = 0;                  // the longest combo
    std::optional<std::string> daily;  // a daily run's date; its best is that date's

    // Only a beaten earlier best is a new one: a first score is not, and
    // equalling the best is not either.
    Verdict GetVerdict() const;
    bool NewBest() const { return GetVerdict() == Verdict::NewBest; }
    // How far below the earlier best the run stayed (0 when it did not).
    int ShortOfBest() const { return bestBefore && *bestBefore > score ? *bestBefore - score : 0; }
  };

  // A game scene load begins, with the best as it stands (none when no
  // score has been stored yet; a stored 0 counts as none) and, for a daily
  // run, its date.
  static void Begin(std::optional<int> bestBefore, std::optional<std::string> daily = std::nullopt);
  // The run ended and stored `score`, having reached `rows` rows with
  // `combo` its longest combo.
  static void Stored(int score, int rows = 0, int combo = 0);

  // The last run that stored a score, if any (also once it has been shown).
  static std::optional<Result> Last();
  // The last run, the first time it is asked for after the run stored it;
  // none afterwards, so only the menu visit right after a run tells of it.
  static std::optional<Result> TakeUnshown();

  // Forgets every run, as a new process would (ResetProcessState).
  static void Forget();
};

}  // namespace dropshaft
