#pragma once

#include <cstdint>

namespace engine {

// The clock of one engine: what a frame or a physics step lasts.
struct FrameClock {
  float deltaTime = 0.0f;          // scaled; the fixed step inside physics steps
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.016f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 0.1f;   // a frame never counts for more than this
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;

  // A step of 0 or less is ignored.
  void SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0f) fixedDeltaTime = seconds;
  }
  // 0 stops physics steps and scaled routines; below 0 reads as 0.
  void SetTimeScale(float scale) { timeScale = scale < 0.0f ? 0.0f : scale; }
};

// The current engine's clock, for code that holds no engine (see
// Engine::Current). A component reads its own engine's clock instead:
// GetEngine().Clock(). Main thread only.
class Time {
 public:
  // Scaled seconds of this frame; inside FixedUpdate, the fixed step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float TimeScale();
  // 0 stops physics steps and scaled routines; animators set to unscaled time keep going.
  static void SetTimeScale(float scale);
  static double TimeSinceStart();
  static double UnscaledTime();
  static std::int64_t FrameCount();
};

}  // namespace engine
