/*
 * Ties a component to at most one voice of the engine's audio system. The volume, mute and pan
 * fields are the lasting settings: setters store them first and forward them only while a voice is
 * held, and the play calls hand them to each new voice. Stop clears the voice id, so a later call
 * on a stopped source does not reach the audio system.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/ArgumentErrors.h"
#include "engine/core/Engine.h"
#include "engine/base/Log.h"

namespace engine {

AudioSource::AudioSource(AudioSourceDef def)
    : clip_(std::move(def.clip)), mute_(def.mute), loop_(def.loop), playOnAwake_(def.playOnAwake) {
  // Goes through the setter for its NaN check and clamping. No voice is held yet, so the engine is
  // not touched during construction.
  SetVolume(def.volume);
}

AudioSource::~AudioSource() {
  // Normally stopped in OnDestroy; a source that never woke may still hold one.
  if (!voice_.IsNone()) GetEngine().Audio().Stop(voice_);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  // Clips are compared by pointer, so setting the same one again leaves it playing, while an equal
  // copy stops it.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  // NaN has to be caught before the clamp, which would let it through because every comparison
  // with NaN is false.
  if (std::isnan(volume)) throw ArgumentOutOfRangeError("volume", "The volume must be a number from 0 to 1.");
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (!voice_.IsNone()) GetEngine().Audio().SetVolume(voice_, volume_, mute_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  if (!voice_.IsNone()) GetEngine().Audio().SetVolume(voice_, volume_, mute_);
}

void AudioSource::SetPanStereo(float pan) {
  if (std::isnan(pan)) return;
  pan_ = std::clamp(pan, -1.0f, 1.0f);
  if (!voice_.IsNone()) GetEngine().Audio().SetPan(voice_, pan_);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source.");
    return;
  }
  AudioSystem& audio = GetEngine().Audio();
  if (!voice_.IsNone()) audio.Stop(voice_);
  voice_ = clip_ ? audio.Play(clip_, loop_, volume_, mute_) : VoiceId{};
  // Play takes no pan, so an off-centre one is applied to the new voice afterwards.
  if (!voice_.IsNone() && pan_ != 0.0f) audio.SetPan(voice_, pan_);
}

void AudioSource::PlayTogether(std::span<AudioSource* const> sources) {
  std::vector<AudioSource*> playing;
  std::vector<AudioSystem::TogetherPlay> plays;
  for (AudioSource* source : sources) {
    if (source == nullptr) continue;
    if (!source->IsActiveAndEnabled()) {
      Log::Warning("Can not play a disabled audio source.");
      continue;
    }
    // Stopping comes before the clip check, so a source without a clip also ends up silent and
    // holding no voice.
    source->Stop();
    if (!source->clip_) continue;
    // Both lists grow together, so the voice at index i belongs to the source at index i.
    playing.push_back(source);
    plays.push_back({source->clip_, source->loop_, source->volume_, source->mute_, source->pan_});
  }
  if (playing.empty()) return;
  // The first source's engine plays them all, so the sources must share one engine. A source that
  // gets no voice back stays at none, as Stop left it.
  const std::vector<VoiceId> voices = playing.front()->GetEngine().Audio().PlayTogether(plays);
  for (std::size_t i = 0; i < voices.size(); ++i) playing[i]->voice_ = voices[i];
}

void AudioSource::Stop() {
  if (voice_.IsNone()) return;
  GetEngine().Audio().Stop(voice_);
  voice_ = {};
}

void AudioSource::Pause() {
  if (!voice_.IsNone()) GetEngine().Audio().Pause(voice_);
}

void AudioSource::UnPause() {
  if (!voice_.IsNone()) GetEngine().Audio().Resume(voice_);
}

bool AudioSource::IsPlaying() const {
  if (voice_.IsNone()) return false;
  AudioSystem& audio = GetEngine().Audio();
  if (audio.IsPlaying(voice_)) return true;
  // Not playing may just mean paused, so the id is dropped only once the system has lost the
  // voice; otherwise UnPause would have nothing to resume.
  if (!audio.Has(voice_)) voice_ = {};
  return false;
}

bool AudioSource::IsPaused() const { return !voice_.IsNone() && GetEngine().Audio().IsPaused(voice_); }

float AudioSource::Time() const {
  return voice_.IsNone() ? 0.0f : static_cast<float>(GetEngine().Audio().Position(voice_));
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
