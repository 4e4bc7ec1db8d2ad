#pragma once

#include <chrono>
#include <optional>

namespace engine {

// Keeps a windowed game at its target frame rate by sleeping to each
// frame's deadline, and measures the real time between frames. Headless
// runs do not use it: they run as fast as they can on a fixed frame time.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // What a target of 0 or less ("the platform's default") paces to: the
  // usual phone display rate, so a desktop window never spins a core.
  static constexpr int DefaultFrameRate = 60;

  // Seconds since the previous call (0 for the first), clamped at 0. Call
  // it once at the start of every frame.
  float MeasureFrame();
  // Sleeps until the next frame of `targetFrameRate` is due. Call it once at
  // the end of every frame.
  void WaitForNextFrame(int targetFrameRate);

  // The deadline after `previous` for frames of `period`. Deadlines follow
  // one another evenly, so sleeping that overshoots a little is made up in
  // the next frame; a frame that ran more than a whole period late starts a
  // fresh schedule from `now` instead of rushing frames to catch up.
  static Clock::time_point NextDeadline(std::optional<Clock::time_point> previous, Clock::time_point now,
                                        Clock::duration period);
  static Clock::duration PeriodOf(int targetFrameRate);

 private:
  std::optional<Clock::time_point> lastFrame_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace engine
