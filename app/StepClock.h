#pragma once

namespace dropshaft {

// How many game frames of 1/60 s a display refresh owes, from the
// timestamps of the display's frames: the game keeps real time whatever
// the display's rate (two steps a refresh at 30 Hz, one every other
// refresh at 120 Hz) and never runs ahead of it. Every step is the same
// 1/60 s, so a run repeats exactly however its steps fell on refreshes.
//
// A refresh a little early or late still owes its step (the slack), so a
// 60 Hz display that jitters steps once every refresh; the time it was off
// by is carried to the next. After a stall (a long task, a hidden page)
// at most MaxStepsBehind steps are owed: the game slows down there rather
// than rushing through what the player could not see.
class StepClock {
 public:
  static constexpr double StepMs = 1000.0 / 60.0;
  static constexpr double SlackMs = 2.0;
  static constexpr int MaxStepsBehind = 4;

  // The steps owed at the refresh stamped `nowMs` (milliseconds on any
  // steady clock). The first refresh after construction or Restart owes
  // one step.
  int StepsAt(double nowMs);
  // Forgets the time since the last refresh: the next one owes one step
  // (after the page was hidden, say, when nothing was owed meanwhile).
  void Restart() { started_ = false; }

 private:
  bool started_ = false;
  double lastMs_ = 0.0;
  double owedMs_ = 0.0;  // within [-SlackMs, StepMs - SlackMs) between refreshes
};

}  // namespace dropshaft
