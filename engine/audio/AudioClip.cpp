#include "engine/audio/AudioClip.h"

#include <algorithm>

#include "engine/base/ArgumentErrors.h"

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), format_(SampleFormat::Float32),
      floats_(std::move(samples)) {
  Validate(floats_.size());
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), format_(SampleFormat::Int16),
      ints_(std::move(samples)) {
  Validate(ints_.size());
}

std::shared_ptr<const AudioClip> AudioClip::FromFloat(std::string name, int sampleRate, int channels,
                                                      std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::FromInt16(std::string name, int sampleRate, int channels,
                                                      std::vector<std::int16_t> samples) {
  return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

void AudioClip::Validate(std::size_t sampleCount) {
  if (sampleRate_ <= 0)
    throw ArgumentOutOfRangeError("sampleRate", "The sample rate of clip \"" + name_ + "\" must be positive.");
  if (channels_ < 1 || channels_ > 8)
    throw ArgumentOutOfRangeError("channels", "Clip \"" + name_ + "\" must have 1 to 8 channels.");
  if (sampleCount % static_cast<std::size_t>(channels_) != 0)
    throw ArgumentOutOfRangeError("samples",
                                  "Clip \"" + name_ + "\" holds a sample count that is not a whole number of frames.");
  frames_ = sampleCount / static_cast<std::size_t>(channels_);
}

float AudioClip::SampleAt(std::size_t index) const {
  if (format_ == SampleFormat::Float32) return std::clamp(floats_.at(index), -1.0f, 1.0f);
  return static_cast<float>(ints_.at(index)) / 32768.0f;
}

}  // namespace engine
