#include "engine/sdl/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"

namespace engine {
namespace {
// SDL_mixer's channels and its open device are process-wide.
std::atomic<bool> g_mixerOpen{false};

std::string FirstLine(const char* text) {
  std::string s = text != nullptr && *text != '\0' ? text : "unknown SDL error";
  if (auto end = s.find_first_of("\r\n"); end != std::string::npos) s.resize(end);
  return s;
}

int ToMixVolume(float gain) {
  if (!(gain > 0.0f)) return 0;  // NaN too
  return static_cast<int>(std::lround(std::min(gain, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

class MixerAudioDevice::OutputLock {
 public:
  explicit OutputLock(std::uint32_t id) : id_(id) {
    // SDL's lock is the one the mixer's own calls take, and it may be taken
    // again by the same thread, so Mix_PlayChannel inside it is safe.
    if (id_ != 0) SDL_LockAudioDevice(id_);
  }
  ~OutputLock() {
    if (id_ != 0) SDL_UnlockAudioDevice(id_);
  }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  std::uint32_t id_;
};

struct MixerAudioDevice::Converted {
  std::weak_ptr<const AudioClip> clip;
  std::vector<Uint8> pcm;  // in the device's format; the chunk points into it
  Mix_Chunk* chunk = nullptr;
};

MixerAudioDevice::OpenResult MixerAudioDevice::Open(AudioClock clock, const MixerSettings& settings) {
  if (settings.frequency <= 0 || settings.outputChannels < 1 || settings.outputChannels > 8 ||
      settings.chunkSize <= 0 || settings.initialChannels < 1)
    return {nullptr, "invalid mixer settings"};
  if (g_mixerOpen.exchange(true)) return {nullptr, "the sound device is already open for another engine"};
  auto fail = [](std::string why) {
    g_mixerOpen = false;
    return OpenResult{nullptr, std::move(why)};
  };

  SDL_SetMainReady();
  // The driver hint only matters when SDL audio starts here; it is taken
  // back at once so it never outlives this call.
  if (!settings.driver.empty())
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, settings.driver.c_str(), SDL_HINT_OVERRIDE);
  const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (!settings.driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (initialised < 0) return fail(FirstLine(SDL_GetError()));
  // Mix_Pause stores the tick count as its "paused" mark, so a pause within
  // the first millisecond of SDL's clock would be lost.
  while (SDL_GetTicks() == 0) SDL_Delay(1);

  if (Mix_OpenAudio(settings.frequency, MIX_DEFAULT_FORMAT, settings.outputChannels, settings.chunkSize) < 0) {
    std::string why = FirstLine(Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const char* driver = SDL_GetCurrentAudioDriver();
  std::unique_ptr<MixerAudioDevice> device(
      new MixerAudioDevice(std::move(clock), driver != nullptr ? driver : "?", frequency, format, channels));
  device->channelOwner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(settings.initialChannels)), 0);
  // SDL numbers its open outputs from 1 up; asking about an id that is not
  // open answers "stopped" (and leaves an error text, cleared here).
  for (SDL_AudioDeviceID id = 1; id <= 32; ++id) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED) continue;
    device->outputId_ = device->outputId_ == 0 ? id : ~0u;
  }
  if (device->outputId_ == ~0u) device->outputId_ = 0;
  SDL_ClearError();
  return {std::move(device), {}};
}

AudioDeviceOpener MixerAudioDevice::Opener(MixerSettings settings) {
  return [settings = std::move(settings)](AudioClock clock) {
    OpenResult opened = Open(std::move(clock), settings);
    return AudioDeviceOpening{std::move(opened.device), std::move(opened.error)};
  };
}

MixerAudioDevice::MixerAudioDevice(AudioClock clock, std::string driver, int frequency, unsigned format,
                                   int channels)
    : clock_(std::move(clock)),
      driver_(std::move(driver)),
      frequency_(frequency),
      format_(format),
      outputChannels_(channels) {}

MixerAudioDevice::~MixerAudioDevice() {
  Mix_HaltChannel(-1);
  for (auto& [clip, converted] : chunks_) Mix_FreeChunk(converted->chunk);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_mixerOpen = false;
}

std::string MixerAudioDevice::Description() const {
  return fmt::format("SDL_mixer on the {} driver, {} Hz, {} output channels", driver_, frequency_, outputChannels_);
}

bool MixerAudioDevice::Start(VoiceId voice, const AudioClipPtr& clip, bool loop, float gain) {
  if (!clip || clip->Frames() == 0) return false;
  StartWaiting();
  Voice v{-1, clip, loop, {}, gain};
  v.clock.Start(clock_());
  // Without a thread to make the samples on, waiting would be for ever:
  // they are made now, on the clip's first play.
  if (!clip->IsRendered() && !ClipPreparer::RunsInBackground()) clip->Render();
  if (!clip->IsRendered()) {
    preparing_.push_back(std::make_unique<ClipPreparer>(std::vector<AudioClipPtr>{clip}));
    voices_[voice.value] = std::move(v);
    anyWaiting_ = true;
    return true;
  }
  if (!Play(v, voice.value)) return false;
  voices_[voice.value] = std::move(v);
  return true;
}

bool MixerAudioDevice::StartTogether(std::span<const VoiceStart> voices) {
  if (voices.empty()) return true;
  for (const VoiceStart& start : voices)
    if (!start.clip || start.clip->Frames() == 0) return false;
  StartWaiting();
  bool ready = true;
  for (const VoiceStart& start : voices) {
    if (!start.clip->IsRendered() && !ClipPreparer::RunsInBackground()) start.clip->Render();
    ready = ready && start.clip->IsRendered();
  }
  const double now = clock_();
  const std::uint64_t together = nextTogether_++;
  auto voiceFor = [&](const VoiceStart& start) {
    Voice v{-1, start.clip, start.loop, {}, start.gain, std::clamp(start.pan, -1.0f, 1.0f), together};
    v.clock.Start(now);
    return v;
  };
  if (!ready) {
    std::vector<AudioClipPtr> unmade;
    for (const VoiceStart& start : voices) {
      if (!start.clip->IsRendered()) unmade.push_back(start.clip);
      voices_[start.voice.value] = voiceFor(start);
    }
    preparing_.push_back(std::make_unique<ClipPreparer>(std::move(unmade)));
    anyWaiting_ = true;
    return true;
  }
  // Converted before the lock, which the audio thread waits on.
  for (const VoiceStart& start : voices)
    if (ChunkFor(start.clip) == nullptr) {
      Log::Error(fmt::format("[Audio] Could not play clip \"{}\": {}", start.clip->Name(), FirstLine(SDL_GetError())));
      return false;
    }
  OutputLock lock(outputId_);
  for (std::size_t i = 0; i < voices.size(); ++i) {
    Voice v = voiceFor(voices[i]);
    if (!Play(v, voices[i].voice.value)) {
      for (std::size_t j = 0; j < i; ++j) Stop(voices[j].voice);
      return false;
    }
    voices_[voices[i].voice.value] = std::move(v);
  }
  return true;
}

bool MixerAudioDevice::Play(Voice& v, std::uint64_t voice) {
  const AudioClipPtr& clip = v.clip;
  auto report = [&](const std::string& why) {
    // Once per clip: a music rotation retrying every frame must not flood the log.
    if (std::find(failedClips_.begin(), failedClips_.end(), clip->Name()) != failedClips_.end()) return;
    failedClips_.push_back(clip->Name());
    Log::Error(fmt::format("[Audio] Could not play clip \"{}\": {}", clip->Name(), why));
  };
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr) {
    report(FirstLine(SDL_GetError()));
    return false;
  }
  const int channel = FreeChannel();
  // The volume and the place go first so the first samples already have
  // them; a channel used before may still carry another voice's place.
  Mix_Volume(channel, ToMixVolume(v.gain));
  ApplyPan(channel, v.pan);
  if (Mix_PlayChannel(channel, chunk, v.loop ? -1 : 0) < 0) {
    report(FirstLine(Mix_GetError()));
    return false;
  }
  v.channel = channel;
  channelOwner_[static_cast<std::size_t>(channel)] = voice;
  return true;
}

void MixerAudioDevice::StartWaiting() {
  if (!anyWaiting_) return;
  anyWaiting_ = false;
  // Voices to start together wait for the slowest clip among them.
  std::vector<std::uint64_t> heldBack;
  for (const auto& [id, v] : voices_)
    if (v.channel < 0 && v.together != 0 && !v.clip->IsRendered()) heldBack.push_back(v.together);
  // Converted before the lock, which the audio thread waits on (a clip that
  // cannot be converted fails again in Play, which reports it).
  for (auto& [id, v] : voices_)
    if (v.channel < 0 && v.clip->IsRendered()) ChunkFor(v.clip);
  std::vector<std::uint64_t> failed;
  OutputLock lock(outputId_);
  for (auto& [id, v] : voices_) {
    if (v.channel >= 0) continue;
    if (!v.clip->IsRendered() ||
        (v.together != 0 && std::find(heldBack.begin(), heldBack.end(), v.together) != heldBack.end())) {
      anyWaiting_ = true;
      continue;
    }
    const bool paused = v.clock.Paused();
    if (!Play(v, id)) {
      failed.push_back(id);
      continue;
    }
    v.clock.Start(clock_());
    if (paused) {
      Mix_Pause(v.channel);
      v.clock.Pause(clock_());
    }
  }
  for (std::uint64_t id : failed) voices_.erase(id);
  if (!anyWaiting_) preparing_.clear();
}

void MixerAudioDevice::Stop(VoiceId voice) {
  auto it = voices_.find(voice.value);
  if (it == voices_.end()) return;
  if (it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
  Release(voice.value);
}

void MixerAudioDevice::Pause(VoiceId voice) {
  if (!IsActive(voice)) return;
  Voice& v = voices_.at(voice.value);
  if (v.channel >= 0) Mix_Pause(v.channel);  // -1 would pause every channel
  v.clock.Pause(clock_());
}

void MixerAudioDevice::Resume(VoiceId voice) {
  auto it = voices_.find(voice.value);
  if (it == voices_.end()) return;
  if (it->second.channel >= 0) Mix_Resume(it->second.channel);
  it->second.clock.Resume(clock_());
}

void MixerAudioDevice::ApplyPan(int channel, float pan) {
  if (outputChannels_ < 2) return;
  // A balance: the nearer side at full gain, the farther one turned down.
  // Full on both sides unregisters the mixer's panning effect entirely.
  const auto side = [](float g) { return static_cast<Uint8>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f)); };
  Mix_SetPanning(channel, side(1.0f - pan), side(1.0f + pan));
}

void MixerAudioDevice::SetPan(VoiceId voice, float pan) {
  auto it = voices_.find(voice.value);
  if (it == voices_.end()) return;
  it->second.pan = std::clamp(pan, -1.0f, 1.0f);
  if (it->second.channel >= 0) ApplyPan(it->second.channel, it->second.pan);
}

float MixerAudioDevice::Pan(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  return it == voices_.end() ? 0.0f : it->second.pan;
}

void MixerAudioDevice::SetGain(VoiceId voice, float gain) {
  auto it = voices_.find(voice.value);
  if (it == voices_.end()) return;
  it->second.gain = gain;
  if (it->second.channel >= 0) Mix_Volume(it->second.channel, ToMixVolume(gain));
}

bool MixerAudioDevice::IsActive(VoiceId voice) {
  StartWaiting();
  auto it = voices_.find(voice.value);
  if (it == voices_.end()) return false;
  if (it->second.channel < 0) return true;  // waiting for its samples
  // A paused channel still counts as playing for the mixer.
  if (Mix_Playing(it->second.channel) != 0) return true;
  Release(voice.value);
  return false;
}

bool MixerAudioDevice::IsPaused(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  if (it == voices_.end() || !it->second.clock.Paused()) return false;
  return it->second.channel < 0 || Mix_Playing(it->second.channel) != 0;
}

double MixerAudioDevice::Position(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  if (it == voices_.end() || it->second.channel < 0) return 0.0;
  const double elapsed = it->second.clock.Elapsed(clock_());
  const double length = it->second.clip->Length();
  // The output lags the clock by its buffer: a non-looping voice may still
  // sound a little after the clock passed its end.
  return it->second.loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

float MixerAudioDevice::Gain(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  if (it == voices_.end()) return 0.0f;
  if (it->second.channel < 0) return static_cast<float>(ToMixVolume(it->second.gain)) / MIX_MAX_VOLUME;
  return static_cast<float>(Mix_Volume(it->second.channel, -1)) / MIX_MAX_VOLUME;
}

int MixerAudioDevice::AllocatedChannels() const { return Mix_AllocateChannels(-1); }

int MixerAudioDevice::ChannelOf(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  return it == voices_.end() ? -1 : it->second.channel;
}

Mix_Chunk* MixerAudioDevice::ChunkFor(const AudioClipPtr& clip) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) {
    if (it->second->clip.lock() == clip) return it->second->chunk;
    // A new clip at the address of one that is gone.
    Mix_FreeChunk(it->second->chunk);
    chunks_.erase(it);
  }
  DropUnusedChunks();

  const bool isFloat = clip->Format() == SampleFormat::Float32;
  const void* data = isFloat ? static_cast<const void*>(clip->FloatSamples().data())
                             : static_cast<const void*>(clip->Int16Samples().data());
  const std::size_t bytes = isFloat ? clip->FloatSamples().size_bytes() : clip->Int16Samples().size_bytes();
  if (bytes > static_cast<std::size_t>(std::numeric_limits<int>::max() / 8)) {
    SDL_SetError("the clip is too long for the mixer");
    return nullptr;
  }
  SDL_AudioStream* stream = SDL_NewAudioStream(isFloat ? AUDIO_F32SYS : AUDIO_S16SYS,
                                               static_cast<Uint8>(clip->Channels()), clip->SampleRate(),
                                               static_cast<SDL_AudioFormat>(format_),
                                               static_cast<Uint8>(outputChannels_), frequency_);
  if (stream == nullptr) return nullptr;
  auto converted = std::make_unique<Converted>();
  converted->clip = clip;
  const bool ok = SDL_AudioStreamPut(stream, data, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(stream) == 0;
  if (ok) {
    converted->pcm.resize(static_cast<std::size_t>(std::max(SDL_AudioStreamAvailable(stream), 0)));
    const int got = SDL_AudioStreamGet(stream, converted->pcm.data(), static_cast<int>(converted->pcm.size()));
    converted->pcm.resize(static_cast<std::size_t>(std::max(got, 0)));
  }
  SDL_FreeAudioStream(stream);
  if (!ok) return nullptr;
  if (converted->pcm.empty()) {
    SDL_SetError("the clip is shorter than one output sample");
    return nullptr;
  }
  converted->chunk = Mix_QuickLoad_RAW(converted->pcm.data(), static_cast<Uint32>(converted->pcm.size()));
  if (converted->chunk == nullptr) return nullptr;
  Mix_Chunk* chunk = converted->chunk;
  chunks_[clip.get()] = std::move(converted);
  return chunk;
}

int MixerAudioDevice::FreeChannel() {
  auto firstFree = [this] {
    auto it = std::find(channelOwner_.begin(), channelOwner_.end(), 0u);
    return it == channelOwner_.end() ? -1 : static_cast<int>(it - channelOwner_.begin());
  };
  int channel = firstFree();
  if (channel < 0) {
    ReapFinished();
    channel = firstFree();
  }
  if (channel < 0) {
    channel = static_cast<int>(channelOwner_.size());
    const int grown = Mix_AllocateChannels(std::max(channel * 2, 1));
    channelOwner_.resize(static_cast<std::size_t>(grown), 0);
  }
  return channel;
}

void MixerAudioDevice::ReapFinished() {
  for (std::size_t ch = 0; ch < channelOwner_.size(); ++ch)
    if (channelOwner_[ch] != 0 && Mix_Playing(static_cast<int>(ch)) == 0) Release(channelOwner_[ch]);
}

void MixerAudioDevice::DropUnusedChunks() {
  // Voices hold their clip, so an expired clip has no channel playing it.
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second->clip.expired()) {
      Mix_FreeChunk(it->second->chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

void MixerAudioDevice::Release(std::uint64_t voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  if (it->second.channel >= 0) channelOwner_[static_cast<std::size_t>(it->second.channel)] = 0;
  voices_.erase(it);
}

}  // namespace engine
