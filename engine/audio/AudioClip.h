#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// How a clip stores its samples.
enum class SampleFormat { Float32, Int16 };

// A sound in memory: interleaved PCM samples, a sample rate and a channel
// count. Clips are immutable once made and shared between the sources that
// play them (AudioClipPtr); a backend may keep a converted copy per clip.
class AudioClip {
 public:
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

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  SampleFormat Format() const { return format_; }
  // Samples per channel.
  std::size_t Frames() const { return frames_; }
  // Seconds the clip lasts when played at its own rate.
  double Length() const { return static_cast<double>(frames_) / sampleRate_; }

  // The stored samples; the span of the other format is empty.
  std::span<const float> FloatSamples() const { return floats_; }
  std::span<const std::int16_t> Int16Samples() const { return ints_; }
  // One interleaved sample as a float in [-1, 1], whatever the format.
  float SampleAt(std::size_t index) const;

 private:
  void Validate(std::size_t sampleCount);

  std::string name_;
  int sampleRate_;
  int channels_;
  SampleFormat format_;
  std::size_t frames_ = 0;
  std::vector<float> floats_;
  std::vector<std::int16_t> ints_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
