#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/ClipPreparer.h"
#include "engine/audio/VoiceTable.h"

namespace engine {

// The engine's sound output: one device, the master volume and mute, and
// the voices that audio sources have started. Reach it with Engine::Audio().
// It starts on the silent device; the platform opens the sound card with
// OpenDevice. Main thread only.
class AudioSystem {
 public:
  explicit AudioSystem(AudioClock clock);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Opens the sound card with `open` and plays through it from now on.
  // Without one the game goes on silently: one warning line says so, and
  // later calls try no more. True when sound reaches a real device.
  bool OpenDevice(const AudioDeviceOpener& open);
  // Plays through `device` from now on. Every voice of the old device ends
  // (their sources read as stopped).
  void UseDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& Device() { return *device_; }
  bool IsSilent() const { return device_->IsSilent(); }
  const AudioClock& Clock() const { return clock_; }

  // Master volume in [0, 1] (out-of-range values are clamped) and master
  // mute; both reach playing voices at once and keep each source's own
  // volume and mute.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return masterVolume_; }
  void SetMasterMute(bool mute);
  bool MasterMute() const { return masterMute_; }

  // Gets the samples of these clips ready in the background, in this order
  // (the first to be played first), when sound reaches a real device; a
  // silent device only keeps time and never needs them, so then nothing is
  // made. Call once the device is chosen (after OpenDevice). Where there are
  // no threads they wait for MakeOnePreparedClip (or their first play).
  void Prepare(std::vector<AudioClipPtr> clips);
  // Where there are no threads: makes the next clip that Prepare was given,
  // on this thread, and says whether there was one. A clip of a piece of
  // music takes tens of milliseconds: call it where a dropped frame is not
  // felt (the menu does), never in play. With threads it does nothing.
  bool MakeOnePreparedClip();

  // ---- used by AudioSource ----
  // Starts `clip` from its beginning; none when nothing could start.
  VoiceId Play(const AudioClipPtr& clip, bool loop, float volume, bool mute);
  struct TogetherPlay {
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;
    float pan = 0.0f;
  };
  // Starts the clips on the same output sample (AudioDevice::StartTogether):
  // one voice each, in order, or none at all when one could not start.
  std::vector<VoiceId> PlayTogether(std::span<const TogetherPlay> plays);
  void Stop(VoiceId voice);
  void Pause(VoiceId voice);
  void Resume(VoiceId voice);
  void SetVolume(VoiceId voice, float volume, bool mute);
  // -1 left .. +1 right (see AudioDevice::SetPan).
  void SetPan(VoiceId voice, float pan);
  float Pan(VoiceId voice) const;
  // Sounding now: started, not paused, not stopped and not at its end.
  bool IsPlaying(VoiceId voice);
  bool IsPaused(VoiceId voice);
  double Position(VoiceId voice);
  // Still known: started and neither stopped nor found over since (a voice
  // that is not known never is again).
  bool Has(VoiceId voice) const { return voices_.Contains(voice.value); }

 private:
  // Over (and forgotten), paused or sounding.
  AudioDevice::VoiceState StateOf(VoiceId voice);
  struct Mix {
    float volume;
    bool mute;
  };
  float GainOf(const Mix& mix) const;
  bool Alive(VoiceId voice);
  void ApplyMaster();

  AudioClock clock_;
  std::unique_ptr<AudioDevice> device_;
  bool openFailed_ = false;
  float masterVolume_ = 1.0f;
  bool masterMute_ = false;
  std::uint64_t nextVoice_ = 1;
  VoiceTable<Mix> voices_;
  std::vector<std::unique_ptr<ClipPreparer>> preparers_;
};

}  // namespace engine
