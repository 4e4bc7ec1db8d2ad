/*
 * Looks up Engine::Current() anew on each call and reads or changes that engine's FrameClock, so
 * nothing is cached between calls.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

float Time::DeltaTime() { return Engine::Current().Clock().deltaTime; }
float Time::UnscaledDeltaTime() { return Engine::Current().Clock().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return Engine::Current().Clock().fixedDeltaTime; }
// Goes through the clock's own setter: a step of 0 leaves the old one in place.
void Time::SetFixedDeltaTime(float seconds) { Engine::Current().Clock().SetFixedDeltaTime(seconds); }
float Time::TimeScale() { return Engine::Current().Clock().timeScale; }
// A scale of -0.5 is stored as 0.
void Time::SetTimeScale(float scale) { Engine::Current().Clock().SetTimeScale(scale); }
double Time::TimeSinceStart() { return Engine::Current().Clock().time; }
double Time::UnscaledTime() { return Engine::Current().Clock().unscaledTime; }
std::int64_t Time::FrameCount() { return Engine::Current().Clock().frameCount; }

}  // namespace engine
