/*
 * Works out a voice's state from its clip's length and its own clock, with no timer: a voice is
 * over once a question finds its time used up. Ended voices can stay in the table until IsActive,
 * StateOf, Stop or the next Start removes them, so the const queries test Ended themselves. The
 * gain is only stored, to be read back.
 */
#include "engine/audio/SilentAudioDevice.h"

#include <cmath>

namespace engine {
namespace {
// Clock sums of float frame times land a hair short of exact values; far
// below one sample at any rate.
constexpr double kEndTolerance = 1e-6;
}  // namespace

SilentAudioDevice::SilentAudioDevice(AudioClock clock) : clock_(std::move(clock)) {}

bool SilentAudioDevice::Start(VoiceId voice, const AudioClipPtr& clip, bool loop, float gain) {
  // An empty clip has no length to play, and a looping one would make Position divide by zero in
  // fmod.
  if (!clip || clip->Frames() == 0) return false;
  ForgetEnded();
  Voice v{clip, loop, gain, {}};
  v.clock.Start(clock_());
  voices_.Set(voice.value, std::move(v));
  return true;
}

void SilentAudioDevice::Stop(VoiceId voice) { voices_.Erase(voice.value); }

void SilentAudioDevice::Pause(VoiceId voice) {
  if (Voice* v = voices_.Find(voice.value); v != nullptr && !Ended(*v)) v->clock.Pause(clock_());
}

void SilentAudioDevice::Resume(VoiceId voice) {
  if (Voice* v = voices_.Find(voice.value)) v->clock.Resume(clock_());
}

void SilentAudioDevice::SetGain(VoiceId voice, float gain) {
  if (Voice* v = voices_.Find(voice.value)) v->gain = gain;
}

bool SilentAudioDevice::IsActive(VoiceId voice) {
  const Voice* v = voices_.Find(voice.value);
  if (v == nullptr) return false;
  if (!Ended(*v)) return true;
  voices_.Erase(voice.value);
  return false;
}

AudioDevice::VoiceState SilentAudioDevice::StateOf(VoiceId voice) {
  const Voice* v = voices_.Find(voice.value);
  if (v == nullptr) return VoiceState::Over;
  // Tested before the pause, so a voice at its end reads as over and not as paused.
  if (Ended(*v)) {
    voices_.Erase(voice.value);
    return VoiceState::Over;
  }
  return v->clock.Paused() ? VoiceState::Paused : VoiceState::Sounding;
}

bool SilentAudioDevice::IsPaused(VoiceId voice) const {
  const Voice* v = voices_.Find(voice.value);
  return v != nullptr && v->clock.Paused() && !Ended(*v);
}

double SilentAudioDevice::Position(VoiceId voice) const {
  const Voice* v = voices_.Find(voice.value);
  if (v == nullptr || Ended(*v)) return 0.0;
  const double elapsed = v->clock.Elapsed(clock_());
  const double length = v->clip->Length();
  // A loop 2.5 s into a 1 s clip is at 0.5 s; without a loop, Ended has already ruled out times
  // past the end.
  return v->loop ? std::fmod(elapsed, length) : elapsed;
}

float SilentAudioDevice::Gain(VoiceId voice) const {
  const Voice* v = voices_.Find(voice.value);
  return v == nullptr || Ended(*v) ? 0.0f : v->gain;
}

int SilentAudioDevice::ActiveVoices() const {
  int count = 0;
  for (const auto& [id, v] : voices_)
    if (!Ended(v)) ++count;
  return count;
}

bool SilentAudioDevice::Ended(const Voice& voice) const {
  // A 1 s clip whose frame times add up to 0.9999999 s counts as over instead of lasting one more
  // frame.
  return !voice.loop && voice.clock.Elapsed(clock_()) + kEndTolerance >= voice.clip->Length();
}

void SilentAudioDevice::ForgetEnded() {
  voices_.EraseIf([this](const auto& entry) { return Ended(entry.value); });
}

}  // namespace engine
