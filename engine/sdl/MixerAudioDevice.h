#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/ClipPreparer.h"

struct Mix_Chunk;

namespace engine {

// How the mixer opens the sound card.
struct MixerSettings {
  // SDL audio driver to use ("dummy", "pulseaudio", ...); empty lets SDL
  // choose (it honours the SDL_AUDIODRIVER environment variable).
  std::string driver;
  int frequency = 44100;
  int outputChannels = 2;
  int chunkSize = 1024;
  // Mixer channels made at open; more are made when every one is in use.
  int initialChannels = 16;
};

// Sound through SDL2_mixer. Each voice gets a mixer channel of its own for as
// long as it plays; a clip is converted to the device's format once and the
// converted copy is shared by its voices (and dropped once the clip is gone).
//
// A deferred clip whose samples are not made yet does not hold up the
// frame that plays it: its voice counts as playing at once, waits while the
// samples are made on another thread, and sounds from its start at the
// first Start or IsActive after they are ready (sources ask IsActive every
// frame they play); its position counts from then.
//
// Only one mixer device is open per process (SDL_mixer's channels are
// global); a second Open fails. The audio thread runs only SDL_mixer's own
// mixing: no callback of ours is registered, and the end of a voice is found
// on the main thread with Mix_Playing, which takes the audio lock.
class MixerAudioDevice final : public AudioDevice {
 public:
  struct OpenResult {
    std::unique_ptr<MixerAudioDevice> device;  // none on failure
    std::string error;                          // why, on failure
  };
  // Initialises SDL audio and opens the device. Never throws; a machine with
  // no sound card gets an error back.
  static OpenResult Open(AudioClock clock, const MixerSettings& settings = {});
  // Open as the engine's AudioSystem::OpenDevice takes it.
  static AudioDeviceOpener Opener(MixerSettings settings = {});

  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  std::string Description() const override;
  bool IsSilent() const override { return false; }
  bool Start(VoiceId voice, const AudioClipPtr& clip, bool loop, float gain) override;
  // The channels are started while the audio thread is held off, so the
  // mixer begins them in the same pass.
  bool StartTogether(std::span<const VoiceStart> voices) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetGain(VoiceId voice, float gain) override;
  void SetPan(VoiceId voice, float pan) override;
  float Pan(VoiceId voice) const override;
  bool IsActive(VoiceId voice) override;
  bool IsPaused(VoiceId voice) const override;
  // Estimated on the clock from the start (the mixer does not report it).
  double Position(VoiceId voice) const override;
  float Gain(VoiceId voice) const override;
  int ActiveVoices() const override { return static_cast<int>(voices_.size()); }

  // Mixer channels allocated now.
  int AllocatedChannels() const;
  // The channel a voice plays on, or -1.
  int ChannelOf(VoiceId voice) const;

 private:
  struct Converted;
  struct Voice {
    int channel = -1;   // none while it waits for its clip's samples
    AudioClipPtr clip;  // keeps the converted copy from being dropped while it plays
    bool loop = false;
    PlaybackClock clock;
    float gain = 1.0f;  // for a waiting voice: what it starts at
    float pan = 0.0f;
    // Voices started together share a number (0: started alone); a waiting
    // one starts only when every clip of its number has its samples.
    std::uint64_t together = 0;
  };

  MixerAudioDevice(AudioClock clock, std::string driver, int frequency, unsigned format, int channels);
  // Holds SDL's audio thread off the mixer's channels while it lives (where
  // the mixer's output was found; see outputId_).
  class OutputLock;
  Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
  int FreeChannel();
  void ApplyPan(int channel, float pan);
  void ReapFinished();
  void DropUnusedChunks();
  void Release(std::uint64_t voice);
  // Starts the waiting voices whose clips have their samples now.
  void StartWaiting();
  bool Play(Voice& v, std::uint64_t voice);

  AudioClock clock_;
  std::string driver_;
  int frequency_;
  unsigned format_;
  int outputChannels_;
  std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> chunks_;
  std::unordered_map<std::uint64_t, Voice> voices_;
  std::vector<std::uint64_t> channelOwner_;  // voice id per channel, 0 when free
  // Deferred clips asked for before their samples were made: they are made
  // here, off the main thread, and their voices start once they are ready.
  std::vector<std::unique_ptr<ClipPreparer>> preparing_;
  bool anyWaiting_ = false;
  std::uint64_t nextTogether_ = 1;
  // SDL's id of the output the mixer opened (SDL_mixer keeps it to itself):
  // the one output open once the mixer is, or 0 when that is not clear, in
  // which case voices started together are started one after another.
  std::uint32_t outputId_ = 0;
  std::vector<std::string> failedClips_;     // clips whose errors were logged once
};

}  // namespace engine
