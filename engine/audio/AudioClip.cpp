/*
 * Builds clips from ready samples or from a renderer that runs on first use. Each constructor
 * passes its sample count through Validate, which rejects bad formats and sets the frame count.
 * Reads of float samples go through Render, which enters RenderOnce only while the rendered flag
 * is false. After that the samples no longer change, so threads can share a clip.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>

#include "engine/base/ArgumentErrors.h"
#include "engine/base/Log.h"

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

AudioClip::AudioClip(DeferredTag, std::string name, int sampleRate, int channels, std::size_t frames,
                     Renderer render)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), format_(SampleFormat::Float32),
      render_(std::move(render)) {
  // The count is built from the promised length, as no samples exist yet. Raising channels to at
  // least 1 keeps a negative value from turning into a huge unsigned number; Validate still sees
  // the real channel count and throws for it.
  Validate(frames * static_cast<std::size_t>(std::max(channels, 1)));
  // The flag starts out true for clips that hold their samples, so a deferred clip has to clear it
  // here or its renderer would never run.
  rendered_.store(false, std::memory_order_release);
}

std::shared_ptr<const AudioClip> AudioClip::Deferred(std::string name, int sampleRate, int channels,
                                                     std::size_t frames, Renderer render) {
  return std::make_shared<const AudioClip>(DeferredTag{}, std::move(name), sampleRate, channels, frames,
                                           std::move(render));
}

void AudioClip::RenderOnce() const {
  // Threads that saw the flag false at the same moment meet here: one renders and the others wait
  // until the samples are in place.
  std::call_once(renderOnce_, [this] {
    std::vector<float> samples;
    try {
      samples = render_();
    } catch (const std::exception& ex) {
      Log::Error(fmt::format("[Audio] Clip \"{}\" could not be made: {}", name_, ex.what()));
    }
    // Its length was promised (a silent device has timed voices by it): a
    // renderer that breaks the promise is a bug, reported and padded or cut.
    const std::size_t expected = frames_ * static_cast<std::size_t>(channels_);
    // For 100 frames of 2 channels, 200 samples are expected: 150 get 50 zeros appended, 250 lose
    // their last 50.
    if (samples.size() != expected) {
      Log::Error(fmt::format("[Audio] Clip \"{}\" came out {} samples long instead of {}.", name_, samples.size(),
                             expected));
      samples.resize(expected, 0.0f);
    }
    floats_ = std::move(samples);
    // Frees whatever the renderer captured, as it can't be needed again.
    render_ = nullptr;
    // Must stay last: the release store pairs with the acquire load in IsRendered, so a thread
    // that reads true also sees the finished vector without taking a lock.
    rendered_.store(true, std::memory_order_release);
  });
}

void AudioClip::Validate(std::size_t sampleCount) {
  if (sampleRate_ <= 0)
    throw ArgumentOutOfRangeError("sampleRate", "The sample rate of clip \"" + name_ + "\" must be positive.");
  if (channels_ < 1 || channels_ > 8)
    throw ArgumentOutOfRangeError("channels", "Clip \"" + name_ + "\" must have 1 to 8 channels.");
  // The channel check has to come first, since zero channels would make this a division by zero.
  if (sampleCount % static_cast<std::size_t>(channels_) != 0)
    throw ArgumentOutOfRangeError("samples",
                                  "Clip \"" + name_ + "\" holds a sample count that is not a whole number of frames.");
  frames_ = sampleCount / static_cast<std::size_t>(channels_);
}

float AudioClip::SampleAt(std::size_t index) const {
  if (format_ == SampleFormat::Float32) {
    Render();
    return std::clamp(floats_.at(index), -1.0f, 1.0f);
  }
  // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, so no clamp is needed.
  // An index past the end throws from at() in both formats.
  return static_cast<float>(ints_.at(index)) / 32768.0f;
}

}  // namespace engine
