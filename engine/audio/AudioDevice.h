#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

// Seconds of the engine's unscaled time: what playback positions are
// measured on, so a paused game (time scale 0) still hears its menu sounds end.
using AudioClock = std::function<double()>;

// One playing of one clip on a device. Ids are handed out by the AudioSystem
// and never reused, so a stale id reads as "not playing" on any device.
struct VoiceId {
  std::uint64_t value = 0;
  bool IsNone() const { return value == 0; }
  bool operator==(const VoiceId&) const = default;
};

// A sound output. Main thread only: a backend that mixes on an audio thread
// keeps that thread's work inside its own library and answers these calls
// from the main thread. An unknown or ended voice makes every call a no-op
// (queries answer false or 0).
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // For log lines: which backend and how it was opened.
  virtual std::string Description() const = 0;
  // True when nothing reaches a speaker (playback is only timed).
  virtual bool IsSilent() const = 0;

  // Starts `clip` from its first sample at `gain` (0..1) under the fresh id
  // `voice`, looping it forever when `loop` holds. False when it could not
  // start (an empty clip, or a backend error, which the backend logs).
  virtual bool Start(VoiceId voice, const AudioClipPtr& clip, bool loop, float gain) = 0;

  // One voice of StartTogether.
  struct VoiceStart {
    VoiceId voice;
    AudioClipPtr clip;
    bool loop = false;
    float gain = 1.0f;
    float pan = 0.0f;
  };
  // Starts every voice on the same output sample, so clips of one length
  // stay in step for as long as they play (the layers of one piece of
  // music). A voice whose clip is still being made holds the others back:
  // they all start together once every clip is ready. False, with none of
  // them left playing, when one could not start. This default starts them
  // one after another, which is the same moment on a device that only
  // keeps time.
  virtual bool StartTogether(std::span<const VoiceStart> voices) {
    for (std::size_t i = 0; i < voices.size(); ++i) {
      if (!Start(voices[i].voice, voices[i].clip, voices[i].loop, voices[i].gain)) {
        for (std::size_t j = 0; j < i; ++j) Stop(voices[j].voice);
        return false;
      }
      if (voices[i].pan != 0.0f) SetPan(voices[i].voice, voices[i].pan);
    }
    return true;
  }
  virtual void Stop(VoiceId voice) = 0;
  // A paused voice holds its position and stays active until stopped.
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void SetGain(VoiceId voice, float gain) = 0;
  // Places a voice between the speakers: -1 left only, 0 both at full
  // gain, +1 right only (a balance: the nearer side keeps its full gain,
  // so a centred voice is as loud as an unpanned one). Kept for a voice
  // still waiting for its samples. A device with one speaker ignores it.
  virtual void SetPan(VoiceId /*voice*/, float /*pan*/) {}
  virtual float Pan(VoiceId /*voice*/) const { return 0.0f; }

  // Started, not stopped, and not yet at the end of a non-looping clip
  // (paused voices are active). A voice found ended is forgotten.
  virtual bool IsActive(VoiceId voice) = 0;
  virtual bool IsPaused(VoiceId voice) const = 0;
  // Both questions at once (asked every frame of the music): over (not
  // active, and forgotten as IsActive forgets it), paused, or sounding. A
  // device that can answer with one look at the voice does so.
  enum class VoiceState { Over, Paused, Sounding };
  virtual VoiceState StateOf(VoiceId voice) {
    if (!IsActive(voice)) return VoiceState::Over;
    return IsPaused(voice) ? VoiceState::Paused : VoiceState::Sounding;
  }
  // Seconds into the clip (within the current pass of a looping one).
  virtual double Position(VoiceId voice) const = 0;
  // The gain the output applies now (after the backend's own rounding).
  virtual float Gain(VoiceId voice) const = 0;
  // Voices started and not yet known to have ended.
  virtual int ActiveVoices() const = 0;
};

// What opening a sound output gave: the device, or why there is none.
struct AudioDeviceOpening {
  std::unique_ptr<AudioDevice> device;  // none on failure
  std::string error;                     // why, on failure: one line
};
// Opens a sound output that times its voices on `clock`. The platform
// supplies it (the SDL mixer's is MixerAudioDevice::Opener, engine/sdl), so
// the engine never names a backend. Never throws.
using AudioDeviceOpener = std::function<AudioDeviceOpening(AudioClock clock)>;

// The playing time of one voice on an AudioClock, with pauses taken out.
class PlaybackClock {
 public:
  void Start(double now) {
    start_ = now;
    paused_ = false;
  }
  void Pause(double now) {
    if (paused_) return;
    paused_ = true;
    pausedAt_ = now;
  }
  void Resume(double now) {
    if (!paused_) return;
    paused_ = false;
    start_ += now - pausedAt_;
  }
  bool Paused() const { return paused_; }
  // Seconds played since Start.
  double Elapsed(double now) const { return (paused_ ? pausedAt_ : now) - start_; }

 private:
  double start_ = 0.0;
  double pausedAt_ = 0.0;
  bool paused_ = false;
};

}  // namespace engine
