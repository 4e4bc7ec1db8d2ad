#pragma once

#include <functional>
#include <vector>

namespace engine {

// One key of a float track: the value at a time (seconds from the clip's start).
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
};

// A property moved by a clip. The setter writes the property (an alpha, a
// scale, a pause panel's time-scale field); it is called every frame the
// clip's state is current, so it must cope with a target that has gone (a
// Ref that reads as none) by doing nothing.
struct FloatTrack {
  std::function<void(float)> setter{};
  std::vector<Keyframe> keys{};  // ascending times; AnimationClip::Track sorts them

  // Linear between keys; the first key's value before it, the last key's
  // value after it; 0 for a track without keys.
  float Evaluate(float time) const;
};

// A call made when the clip's playback passes `time`, while the animator's
// event firing is on. It runs in the animation phase, after the animator has
// advanced, and may destroy entities, set triggers or start routines.
struct AnimationEvent {
  float time = 0.0f;
  std::function<void()> callback{};
};

// What a state plays: a duration, whether it loops, the tracks it moves and
// its events. A zero-length clip holds the first key of every track and
// counts as finished the moment it starts.
struct AnimationClip {
  float duration = 0.0f;
  bool loop = false;
  std::vector<FloatTrack> tracks{};
  std::vector<AnimationEvent> events{};

  // Builders for readable scene code:
  //   AnimationClip{.duration = 0.3f}.Track(setAlpha, {{0, 1}, {0.3f, 0}}).Event(0.3f, onHidden)
  AnimationClip& Track(std::function<void(float)> setter, std::vector<Keyframe> keys);
  // A track that holds one value for the whole clip.
  AnimationClip& Hold(std::function<void(float)> setter, float value);
  AnimationClip& Event(float time, std::function<void()> callback);

  // Where `stateTime` seconds after the state began fall in the clip: wrapped
  // for a looping clip, held at the end otherwise.
  float LocalTime(float stateTime) const {
    if (duration <= 0.0f) return 0.0f;
    if (loop) return LoopTime(stateTime);
    return stateTime < 0.0f ? 0.0f : (stateTime > duration ? duration : stateTime);
  }
  // Sets every track's property to its value at `localTime`.
  void Apply(float localTime) const;

 private:
  float LoopTime(float stateTime) const;
};

}  // namespace engine
