#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/audio/VoiceTable.h"

namespace engine {

// A device with no speaker that still keeps time: a voice lasts exactly its
// clip's length of clock time (pauses excluded), a looping one until stopped.
// Headless runs, tests and machines without a sound card play through it, so
// game code that waits for a sound to end behaves the same everywhere.
class SilentAudioDevice final : public AudioDevice {
 public:
  explicit SilentAudioDevice(AudioClock clock);

  std::string Description() const override { return "silent"; }
  bool IsSilent() const override { return true; }
  bool Start(VoiceId voice, const AudioClipPtr& clip, bool loop, float gain) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetGain(VoiceId voice, float gain) override;
  bool IsActive(VoiceId voice) override;
  bool IsPaused(VoiceId voice) const override;
  VoiceState StateOf(VoiceId voice) override;
  double Position(VoiceId voice) const override;
  float Gain(VoiceId voice) const override;
  int ActiveVoices() const override;

 private:
  struct Voice {
    AudioClipPtr clip;
    bool loop = false;
    float gain = 1.0f;
    PlaybackClock clock;
  };
  bool Ended(const Voice& voice) const;
  void ForgetEnded();

  AudioClock clock_;
  VoiceTable<Voice> voices_;
};

}  // namespace engine
