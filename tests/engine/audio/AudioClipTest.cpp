/*
 * Covers the two ways a clip gets its samples, handed over at once or rendered on first need.
 * Clips given samples settle their length from the sample count, channels and rate, and are
 * refused when these do not fit. Deferred clips are told their frame count up front, so the checks
 * look at the length before rendering, at two threads wanting the samples together, and at
 * renderers that fail to deliver.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/base/ArgumentErrors.h"

namespace {
using engine::AudioClip;

TEST(AudioClip, LengthCountsFramesNotSamples) {
  // Two channels of 22050 frames at 22050 Hz: one second.
  const auto clip = AudioClip::FromInt16("stereo", 22050, 2, std::vector<std::int16_t>(44100));
  EXPECT_EQ(clip->Frames(), 22050u);
  EXPECT_DOUBLE_EQ(clip->Length(), 1.0);
  EXPECT_EQ(clip->Format(), engine::SampleFormat::Int16);
  EXPECT_TRUE(clip->FloatSamples().empty());
  EXPECT_EQ(clip->Name(), "stereo");
}

TEST(AudioClip, SampleAtReadsBothFormatsAsUnitFloats) {
  const auto ints = AudioClip::FromInt16("i", 8000, 1, {-32768, 16384, 0, 32767});
  // 16-bit values are read as a share of 32768: 16384 / 32768 is 0.5 and the lowest value gives
  // exactly -1.
  EXPECT_FLOAT_EQ(ints->SampleAt(0), -1.0f);
  EXPECT_FLOAT_EQ(ints->SampleAt(1), 0.5f);
  EXPECT_FLOAT_EQ(ints->SampleAt(2), 0.0f);
  const auto floats = AudioClip::FromFloat("f", 8000, 1, {0.25f, 1.5f, -2.0f});
  EXPECT_FLOAT_EQ(floats->SampleAt(0), 0.25f);
  EXPECT_FLOAT_EQ(floats->SampleAt(1), 1.0f) << "louder samples are clipped";
  EXPECT_FLOAT_EQ(floats->SampleAt(2), -1.0f);
  EXPECT_THROW((void)floats->SampleAt(3), std::out_of_range);
}

TEST(AudioClip, RejectsImpossibleShapes) {
  struct Case {
    int rate;
    int channels;
    std::size_t samples;
    const char* param;
  };
  // Each row breaks one rule, so the parameter named is certain. Nine channels come with 18
  // samples, two whole frames, to leave the channel count as the sole fault; five samples cannot
  // fill whole stereo frames.
  const Case cases[] = {
      {0, 1, 10, "sampleRate"}, {-44100, 1, 10, "sampleRate"}, {44100, 0, 10, "channels"},
      {44100, 9, 18, "channels"}, {44100, 2, 5, "samples"},
  };
  for (const Case& c : cases) {
    try {
      AudioClip clip("bad", c.rate, c.channels, std::vector<float>(c.samples));
      ADD_FAILURE() << "accepted rate " << c.rate << ", channels " << c.channels << ", samples " << c.samples;
    } catch (const engine::ArgumentOutOfRangeError& e) {
      EXPECT_EQ(e.ParamName(), c.param);
    }
  }
}

TEST(AudioClip, ADeferredClipIsMadeOnceAcrossThreadsAndKeepsTheLengthItPromised) {
  // Atomic, because either of the two threads may be the one that runs the renderer.
  std::atomic<int> renders{0};
  const auto clip = AudioClip::Deferred("later", 8000, 2, 4, [&renders] {
    ++renders;
    return std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  });
  EXPECT_EQ(clip->Frames(), 4u);
  EXPECT_DOUBLE_EQ(clip->Length(), 0.0005);
  EXPECT_FALSE(clip->IsRendered());
  std::thread other([&clip] { clip->Render(); });
  EXPECT_FLOAT_EQ(clip->SampleAt(7), 0.8f);
  other.join();
  EXPECT_TRUE(clip->IsRendered());
  EXPECT_EQ(renders.load(), 1);

  // A renderer that breaks its promise is reported, and the clip keeps the
  // length voices were already timed by.
  const auto shortOne = AudioClip::Deferred("short", 8000, 1, 3, [] { return std::vector<float>{1.0f}; });
  EXPECT_EQ(shortOne->FloatSamples().size(), 3u);
  EXPECT_FLOAT_EQ(shortOne->SampleAt(2), 0.0f);
  const auto failing = AudioClip::Deferred("failing", 8000, 1, 2, []() -> std::vector<float> {
    throw std::runtime_error("no");
  });
  // The exception does not leave the clip, which still has its two promised samples.
  EXPECT_EQ(failing->FloatSamples().size(), 2u);
}

}  // namespace
