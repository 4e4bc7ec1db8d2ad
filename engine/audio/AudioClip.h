#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

// How a clip stores its samples.
enum class SampleFormat { Float32, Int16 };

// A sound in memory: interleaved PCM samples, a sample rate and a channel
// count. Clips are immutable once made and shared between the sources that
// play them (AudioClipPtr); a backend may keep a converted copy per clip.
//
// A deferred clip knows its length from the start but makes its samples
// only when they are first read (or Render is called, on any thread): a
// silent device, which only keeps time, never pays for them.
class AudioClip {
 public:
  // Makes a deferred clip's float samples: exactly frames × channels.
  using Renderer = std::function<std::vector<float>()>;
  struct DeferredTag {};

  // Float samples are nominally in [-1, 1]; louder ones are clipped on output.
  // Throw ArgumentOutOfRangeError for a sample rate that is not positive, a
  // channel count outside 1..8, or a sample count that is not a whole number
  // of frames (ParamName "sampleRate", "channels", "samples").
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

  static std::shared_ptr<const AudioClip> FromFloat(std::string name, int sampleRate, int channels,
                                                    std::vector<float> samples);
  static std::shared_ptr<const AudioClip> FromInt16(std::string name, int sampleRate, int channels,
                                                    std::vector<std::int16_t> samples);
  // A float clip of `frames` frames whose samples `render` makes on first
  // use. Throws as the constructors do for a bad rate or channel count.
  static std::shared_ptr<const AudioClip> Deferred(std::string name, int sampleRate, int channels,
                                                   std::size_t frames, Renderer render);
  AudioClip(DeferredTag, std::string name, int sampleRate, int channels, std::size_t frames, Renderer render);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  SampleFormat Format() const { return format_; }
  // Samples per channel.
  std::size_t Frames() const { return frames_; }
  // Seconds the clip lasts when played at its own rate.
  double Length() const { return static_cast<double>(frames_) / sampleRate_; }

  // The stored samples (made now if deferred); the span of the other format is empty.
  std::span<const float> FloatSamples() const {
    Render();
    return floats_;
  }
  std::span<const std::int16_t> Int16Samples() const { return ints_; }
  // One interleaved sample as a float in [-1, 1], whatever the format.
  float SampleAt(std::size_t index) const;

  // Whether the samples exist: always, unless deferred and not yet read.
  bool IsRendered() const { return rendered_.load(std::memory_order_acquire); }
  // Makes a deferred clip's samples if they are not made yet. Any thread;
  // a second caller waits for the first.
  void Render() const {
    if (!IsRendered()) RenderOnce();
  }

 private:
  void Validate(std::size_t sampleCount);
  void RenderOnce() const;

  std::string name_;
  int sampleRate_;
  int channels_;
  SampleFormat format_;
  std::size_t frames_ = 0;
  mutable std::vector<float> floats_;
  std::vector<std::int16_t> ints_;
  mutable Renderer render_;  // dropped once used
  mutable std::once_flag renderOnce_;
  mutable std::atomic<bool> rendered_{true};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
