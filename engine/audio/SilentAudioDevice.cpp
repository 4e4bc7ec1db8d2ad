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
  if (!clip || clip->Frames() == 0) return false;
  ForgetEnded();
  Voice v{clip, loop, gain, {}};
  v.clock.Start(clock_());
  voices_[voice.value] = std::move(v);
  return true;
}

void SilentAudioDevice::Stop(VoiceId voice) { voices_.erase(voice.value); }

void SilentAudioDevice::Pause(VoiceId voice) {
  if (auto it = voices_.find(voice.value); it != voices_.end() && !Ended(it->second)) it->second.clock.Pause(clock_());
}

void SilentAudioDevice::Resume(VoiceId voice) {
  if (auto it = voices_.find(voice.value); it != voices_.end()) it->second.clock.Resume(clock_());
}

void SilentAudioDevice::SetGain(VoiceId voice, float gain) {
  if (auto it = voices_.find(voice.value); it != voices_.end()) it->second.gain = gain;
}

bool SilentAudioDevice::IsActive(VoiceId voice) {
  auto it = voices_.find(voice.value);
  if (it == voices_.end()) return false;
  if (!Ended(it->second)) return true;
  voices_.erase(it);
  return false;
}

bool SilentAudioDevice::IsPaused(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  return it != voices_.end() && it->second.clock.Paused() && !Ended(it->second);
}

double SilentAudioDevice::Position(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  if (it == voices_.end() || Ended(it->second)) return 0.0;
  const double elapsed = it->second.clock.Elapsed(clock_());
  const double length = it->second.clip->Length();
  return it->second.loop ? std::fmod(elapsed, length) : elapsed;
}

float SilentAudioDevice::Gain(VoiceId voice) const {
  auto it = voices_.find(voice.value);
  return it == voices_.end() || Ended(it->second) ? 0.0f : it->second.gain;
}

int SilentAudioDevice::ActiveVoices() const {
  int count = 0;
  for (const auto& [id, v] : voices_)
    if (!Ended(v)) ++count;
  return count;
}

bool SilentAudioDevice::Ended(const Voice& voice) const {
  return !voice.loop && voice.clock.Elapsed(clock_()) + kEndTolerance >= voice.clip->Length();
}

void SilentAudioDevice::ForgetEnded() {
  std::erase_if(voices_, [this](const auto& entry) { return Ended(entry.second); });
}

}  // namespace engine
