/*
 * Keeps a table of the started voices with each source's own volume and mute, and passes requests
 * to the current device with the master volume and mute already folded into the gain. Voice ids
 * come from one rising counter that a change of device does not reset, so an old id cannot come to
 * name a new voice. A voice leaves the table when it is stopped, when a question finds it over,
 * when the device changes, or in the sweep after a successful start.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/base/Log.h"

namespace engine {

AudioSystem::AudioSystem(AudioClock clock)
    : clock_(std::move(clock)), device_(std::make_unique<SilentAudioDevice>(clock_)) {}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::OpenDevice(const AudioDeviceOpener& open) {
  if (!device_->IsSilent()) return true;
  if (openFailed_) return false;
  AudioDeviceOpening opened = open ? open(clock_) : AudioDeviceOpening{nullptr, "no sound output on this platform"};
  if (!opened.device) {
    openFailed_ = true;
    Log::Warning("[Audio] No sound device (" + opened.error + "); the game plays without sound.");
    return false;
  }
  Log::Info("[Audio] Sound through " + opened.device->Description() + ".");
  UseDevice(std::move(opened.device));
  return true;
}

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
  // A null device leaves the current one in place: the other methods use device_ without checking
  // it.
  if (!device) return;
  // The old device goes first: some outputs (SDL's mixer) cannot be open twice.
  device_.reset();
  // The new device never started the old ids; left in the table, they would be asked about and
  // given gains there.
  voices_.Clear();
  device_ = std::move(device);
}

void AudioSystem::Prepare(std::vector<AudioClipPtr> clips) {
  if (device_->IsSilent()) return;
  // When no clip is left after this, no preparer is made, and so no thread either.
  std::erase_if(clips, [](const AudioClipPtr& clip) { return !clip || clip->IsRendered(); });
  if (!clips.empty()) preparers_.push_back(std::make_unique<ClipPreparer>(std::move(clips)));
}

bool AudioSystem::MakeOnePreparedClip() {
  for (const auto& preparer : preparers_)
    if (preparer->MakeNext()) return true;
  return false;
}

void AudioSystem::SetMasterVolume(float volume) {
  // std::clamp hands NaN back unchanged, and it would then spread into the gain of every voice.
  masterVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  ApplyMaster();
}

void AudioSystem::SetMasterMute(bool mute) {
  masterMute_ = mute;
  ApplyMaster();
}

VoiceId AudioSystem::Play(const AudioClipPtr& clip, bool loop, float volume, bool mute) {
  const VoiceId voice{nextVoice_++};
  const Mix mix{volume, mute};
  // A failed start uses up its id but leaves the table as it was.
  if (!device_->Start(voice, clip, loop, GainOf(mix))) return {};
  // Keep the table to the voices still sounding.
  voices_.EraseIf([this](const auto& entry) { return !device_->IsActive(VoiceId{entry.id}); });
  voices_.Set(voice.value, mix);
  return voice;
}

std::vector<VoiceId> AudioSystem::PlayTogether(std::span<const TogetherPlay> plays) {
  std::vector<AudioDevice::VoiceStart> starts;
  std::vector<VoiceId> ids;
  for (const TogetherPlay& play : plays) {
    const VoiceId voice{nextVoice_++};
    ids.push_back(voice);
    // A NaN pan starts the voice in the centre, while SetPan ignores NaN and keeps the pan the
    // voice has.
    const float pan = std::isnan(play.pan) ? 0.0f : std::clamp(play.pan, -1.0f, 1.0f);
    starts.push_back({voice, play.clip, play.loop, GainOf(Mix{play.volume, play.mute}), pan});
  }
  // Ids enter the table only after the whole group has started, so a failed group leaves nothing
  // to undo.
  if (!device_->StartTogether(starts)) return {};
  voices_.EraseIf([this](const auto& entry) { return !device_->IsActive(VoiceId{entry.id}); });
  for (std::size_t i = 0; i < plays.size(); ++i) voices_.Set(ids[i].value, Mix{plays[i].volume, plays[i].mute});
  return ids;
}

void AudioSystem::Stop(VoiceId voice) {
  device_->Stop(voice);
  voices_.Erase(voice.value);
}

void AudioSystem::Pause(VoiceId voice) {
  if (Alive(voice)) device_->Pause(voice);
}

void AudioSystem::Resume(VoiceId voice) {
  if (Alive(voice)) device_->Resume(voice);
}

void AudioSystem::SetVolume(VoiceId voice, float volume, bool mute) {
  Mix* mix = voices_.Find(voice.value);
  if (mix == nullptr) return;
  *mix = Mix{volume, mute};
  device_->SetGain(voice, GainOf(*mix));
}

void AudioSystem::SetPan(VoiceId voice, float pan) {
  if (!voices_.Contains(voice.value) || std::isnan(pan)) return;
  device_->SetPan(voice, std::clamp(pan, -1.0f, 1.0f));
}

float AudioSystem::Pan(VoiceId voice) const { return voices_.Contains(voice.value) ? device_->Pan(voice) : 0.0f; }

AudioDevice::VoiceState AudioSystem::StateOf(VoiceId voice) {
  if (!voices_.Contains(voice.value)) return AudioDevice::VoiceState::Over;
  // Alive, and paused or not, in one question to the device.
  const AudioDevice::VoiceState state = device_->StateOf(voice);
  // Forgetting the voice here makes later questions end at the table without reaching the device.
  if (state == AudioDevice::VoiceState::Over) voices_.Erase(voice.value);
  return state;
}

bool AudioSystem::IsPlaying(VoiceId voice) { return StateOf(voice) == AudioDevice::VoiceState::Sounding; }

bool AudioSystem::IsPaused(VoiceId voice) { return StateOf(voice) == AudioDevice::VoiceState::Paused; }

double AudioSystem::Position(VoiceId voice) { return Alive(voice) ? device_->Position(voice) : 0.0; }

// The table keeps the source's own volume, not this product, so a master change can be worked out
// afresh: volume 0.5 under master 0.5 gives 0.25, and master back at 1 gives 0.5 again.
float AudioSystem::GainOf(const Mix& mix) const { return mix.mute || masterMute_ ? 0.0f : mix.volume * masterVolume_; }

// Not a plain test: a voice found over is also erased, so Has turns false for it.
bool AudioSystem::Alive(VoiceId voice) {
  if (!voices_.Contains(voice.value)) return false;
  if (device_->IsActive(voice)) return true;
  voices_.Erase(voice.value);
  return false;
}

void AudioSystem::ApplyMaster() {
  for (const auto& [id, mix] : voices_) device_->SetGain(VoiceId{id}, GainOf(mix));
}

}  // namespace engine
