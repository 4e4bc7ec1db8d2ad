/*
 * Builds clips from keyframed float tracks and plays them through setters. Track, Hold and Event
 * append to the clip and return it, so calls can be chained. LoopTime folds a running time into
 * the clip's length, and Apply evaluates the tracks at such a local time; events are only stored
 * here.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Holds the end values outside the keys and interpolates linearly between them: keys (0, 0) and
// (2, 10) give 2.5 at 0.5. The binary search needs the keys in time order, which Track ensures.
float FloatTrack::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The first key after `time`; the one before it exists because of the checks above.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  const auto prev = next - 1;
  const float span = next->time - prev->time;
  if (span <= 0.0f) return next->value;
  const float t = (time - prev->time) / span;
  return prev->value + (next->value - prev->value) * t;
}

AnimationClip& AnimationClip::Track(std::function<void(float)> setter, std::vector<Keyframe> keys) {
  // A stable sort keeps keys of equal time in the order given, so two of them make a step that
  // ends on the later one.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  tracks.push_back(FloatTrack{std::move(setter), std::move(keys)});
  return *this;
}

AnimationClip& AnimationClip::Hold(std::function<void(float)> setter, float value) {
  // A single key gives the same value at every time, before or after it.
  return Track(std::move(setter), {{0.0f, value}});
}

AnimationClip& AnimationClip::Event(float time, std::function<void()> callback) {
  events.push_back(AnimationEvent{time, std::move(callback)});
  return *this;
}

// With a duration of 2, a time of 5 gives 1 and exactly 2 wraps to 0; negative times count as 0.
// The duration must not be zero, for which fmod gives NaN.
float AnimationClip::LoopTime(float stateTime) const { return std::fmod(std::max(stateTime, 0.0f), duration); }

void AnimationClip::Apply(float localTime) const {
  for (const FloatTrack& track : tracks)
    if (track.setter) track.setter(track.Evaluate(localTime));
}

}  // namespace engine
