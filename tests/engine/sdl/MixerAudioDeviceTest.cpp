#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/sdl/MixerAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/audio/SilentAudioDevice.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

// SDL_mixer on SDL's dummy driver: it consumes sound in real time with no
// speaker, so a voice's end is observed on the wall clock here (with a
// generous deadline; nothing measures speed).
namespace {
using engine::AudioSource;
using engine::AudioSourceDef;
using engine::LogLevel;
using testing_support::TestWorld;
using namespace std::chrono_literals;

engine::AudioClipPtr Tone(float seconds) {
  return engine::Synth::ToClip("tone", engine::Synth::Render({.frequency = 440.0f, .duration = seconds}));
}

// Polls until `done` holds or five seconds have passed.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

class MixerOnDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!world.Engine().Audio().OpenDevice(engine::MixerAudioDevice::Opener({.driver = "dummy"})))
      GTEST_SKIP() << "SDL's dummy audio driver is not available: " << ::testing::PrintToString(world.Log().Texts(LogLevel::Warning));
  }
  AudioSource& NewSource(engine::AudioClipPtr clip, bool loop = false) {
    return world.Engine().CreateEntity("SoundAudioSource").AddComponent<AudioSource>(
        AudioSourceDef{.clip = std::move(clip), .loop = loop, .playOnAwake = false});
  }
  engine::MixerAudioDevice& Mixer() { return dynamic_cast<engine::MixerAudioDevice&>(world.Engine().Audio().Device()); }

  TestWorld world;
};

TEST_F(MixerOnDummy, AClipPlaysAndEnds) {
  EXPECT_FALSE(world.Engine().Audio().IsSilent());
  EXPECT_TRUE(world.Log().Texts(LogLevel::Warning).empty());
  AudioSource& source = NewSource(Tone(0.1f));
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  const int channel = Mixer().ChannelOf(source.Voice());
  ASSERT_GE(channel, 0);
  EXPECT_EQ(Mix_Playing(channel), 1);
  EXPECT_TRUE(Eventually([&] { return !source.IsPlaying(); }));
  EXPECT_EQ(Mixer().ActiveVoices(), 0);
}

// A clip whose samples are made only when the test lets them be.
struct GatedClip {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  engine::AudioClipPtr clip;
  GatedClip(float seconds) {
    const auto frames = static_cast<std::size_t>(seconds * engine::Synth::kSampleRate);
    clip = engine::AudioClip::Deferred("gated", engine::Synth::kSampleRate, 1, frames, [this, frames] {
      std::unique_lock lock(mutex);
      opened.wait(lock, [this] { return open; });
      return std::vector<float>(frames, 0.25f);
    });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    opened.notify_all();
  }
  ~GatedClip() { Open(); }
};

TEST_F(MixerOnDummy, AClipStillBeingMadeWaitsWithoutHoldingUpTheFrame) {
  GatedClip gated(0.2f);
  AudioSource& source = NewSource(gated.clip);
  source.Play();  // returns while the samples cannot be made yet
  EXPECT_TRUE(source.IsPlaying()) << "it counts as playing while it waits";
  EXPECT_EQ(Mixer().ChannelOf(source.Voice()), -1);
  EXPECT_EQ(Mix_Playing(-1), 0);
  source.Pause();
  EXPECT_TRUE(source.IsPaused());
  EXPECT_EQ(Mix_Paused(-1), 0) << "no channel was paused for it";
  source.UnPause();

  gated.Open();
  // Sources ask whether they play every frame; that is when the device looks.
  EXPECT_TRUE(Eventually([&] { return source.IsPlaying() && Mixer().ChannelOf(source.Voice()) >= 0; }))
      << "it starts once made";
  EXPECT_EQ(Mix_Playing(Mixer().ChannelOf(source.Voice())), 1);
  EXPECT_TRUE(Eventually([&] { return !source.IsPlaying(); })) << "and ends";
}

TEST_F(MixerOnDummy, AWaitingVoiceStoppedBeforeItsClipIsMadeNeverSounds) {
  GatedClip gated(0.5f);
  AudioSource& source = NewSource(gated.clip);
  source.Play();
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  gated.Open();
  EXPECT_TRUE(Eventually([&] { return gated.clip->IsRendered(); }));
  Mixer().IsActive(source.Voice());
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(Mixer().ActiveVoices(), 0);
}

TEST_F(MixerOnDummy, ALoopOutlastsItsClipUntilStopped) {
  AudioSource& source = NewSource(Tone(0.05f), /*loop=*/true);
  source.Play();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(source.IsPlaying());
  const int channel = Mixer().ChannelOf(source.Voice());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(Mix_Playing(channel), 0) << "the channel is halted at once";
}

TEST_F(MixerOnDummy, PlayingAgainRestartsOnOneChannel) {
  AudioSource& source = NewSource(Tone(2.0f));
  source.Play();
  source.Play();
  source.Play();
  EXPECT_EQ(Mixer().ActiveVoices(), 1);
  EXPECT_EQ(Mix_Playing(-1), 1) << "one mixer channel sounds";
}

TEST_F(MixerOnDummy, PauseHoldsTheChannelUntilUnPause) {
  AudioSource& source = NewSource(Tone(0.1f));
  source.Play();
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(source.IsPaused()) << "a paused clip does not run out";
  EXPECT_EQ(Mix_Paused(Mixer().ChannelOf(source.Voice())), 1);
  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_TRUE(Eventually([&] { return !source.IsPlaying(); }));
}

TEST_F(MixerOnDummy, VolumeAndMuteReachTheChannelVolume) {
  AudioSource& source = NewSource(Tone(2.0f));
  source.SetVolume(0.5f);
  source.Play();
  const int channel = Mixer().ChannelOf(source.Voice());
  EXPECT_EQ(Mix_Volume(channel, -1), 64);
  source.SetMute(true);
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
  source.SetMute(false);
  world.Engine().Audio().SetMasterVolume(0.5f);
  EXPECT_EQ(Mix_Volume(channel, -1), 32);
  world.Engine().Audio().SetMasterMute(true);
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
  world.Engine().Audio().SetMasterMute(false);
  source.SetVolume(1.0f);
  EXPECT_EQ(Mix_Volume(channel, -1), 64);
  EXPECT_TRUE(source.IsPlaying()) << "muting never stopped it";
}

TEST_F(MixerOnDummy, ChannelsGrowWhenEverySourcePlays) {
  const int initial = Mixer().AllocatedChannels();
  const auto clip = Tone(0.2f);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < initial * 2 + 5; ++i) {
    sources.push_back(&NewSource(clip, /*loop=*/true));
    sources.back()->Play();
  }
  std::set<int> channels;
  for (AudioSource* s : sources) {
    EXPECT_TRUE(s->IsPlaying());
    channels.insert(Mixer().ChannelOf(s->Voice()));
  }
  EXPECT_EQ(channels.size(), sources.size()) << "a channel of its own for each";
  EXPECT_GE(Mixer().AllocatedChannels(), static_cast<int>(sources.size()));
  for (AudioSource* s : sources) s->Stop();
  EXPECT_EQ(Mixer().ActiveVoices(), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerOnDummy, FinishedChannelsAreReusedBeforeMoreAreMade) {
  const int initial = Mixer().AllocatedChannels();
  const auto clip = Tone(0.05f);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < initial; ++i) {
    sources.push_back(&NewSource(clip));
    sources.back()->Play();
  }
  // Nobody asks the sources; the mixer alone knows they ended.
  ASSERT_TRUE(Eventually([] { return Mix_Playing(-1) == 0; }));
  AudioSource& late = NewSource(clip);
  late.Play();
  EXPECT_TRUE(late.IsPlaying());
  EXPECT_EQ(Mixer().AllocatedChannels(), initial);
  EXPECT_FALSE(sources.front()->IsPlaying());
}

TEST_F(MixerOnDummy, ClipsOfOtherFormatsAreConverted) {
  // Stereo 16-bit at 22050 Hz into the device's own format and rate.
  std::vector<std::int16_t> pcm(2 * 2205, 1000);
  AudioSource& source = NewSource(engine::AudioClip::FromInt16("stereo", 22050, 2, std::move(pcm)));
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_TRUE(Eventually([&] { return !source.IsPlaying(); }));
  EXPECT_TRUE(world.Log().Texts(LogLevel::Error).empty());
}

TEST_F(MixerOnDummy, ASecondEngineGoesSilentWhileTheFirstHoldsTheDevice) {
  TestWorld other(TestWorld::Options{.frameTime = 0.1f});
  EXPECT_FALSE(other.Engine().Audio().OpenDevice(engine::MixerAudioDevice::Opener({.driver = "dummy"})));
  EXPECT_TRUE(other.Engine().Audio().IsSilent());
  EXPECT_EQ(other.Log().Texts(LogLevel::Warning).size(), 1u);
  EXPECT_FALSE(world.Engine().Audio().IsSilent()) << "the first keeps its sound";
}

// Voices started together wait for the slowest of their clips, then all
// get their channels in one go.
}  // namespace

namespace {

// A source's place between the speakers reaches its voice, at once while
// it plays and at every later play; a new voice on a reused channel starts
// where its own source stands, not where the channel's last voice was.
TEST_F(MixerOnDummy, ASourcesPanReachesItsVoice) {
  AudioSource& left = NewSource(Tone(0.05f));
  left.SetPanStereo(-2.0f);  // clamped
  EXPECT_EQ(left.PanStereo(), -1.0f);
  left.Play();
  EXPECT_EQ(Mixer().Pan(left.Voice()), -1.0f);
  left.SetPanStereo(0.5f);
  EXPECT_EQ(Mixer().Pan(left.Voice()), 0.5f);
  ASSERT_TRUE(Eventually([&] { return !left.IsPlaying(); }));

  AudioSource& centre = NewSource(Tone(0.05f));
  centre.Play();
  EXPECT_EQ(Mixer().Pan(centre.Voice()), 0.0f);
}

// Voices started together wait for the slowest of their clips, then all
// get their channels in one go.
TEST_F(MixerOnDummy, VoicesStartedTogetherWaitForEachOthersSamples) {
  GatedClip gated(0.2f);
  AudioSource& slow = NewSource(gated.clip);
  AudioSource& ready = NewSource(Tone(0.2f));
  AudioSource* both[] = {&slow, &ready};
  AudioSource::PlayTogether(both);
  EXPECT_TRUE(slow.IsPlaying());
  EXPECT_TRUE(ready.IsPlaying()) << "it counts as playing while it waits";
  EXPECT_EQ(Mixer().ChannelOf(ready.Voice()), -1) << "a ready clip waits for the one being made";
  EXPECT_EQ(Mix_Playing(-1), 0);
  gated.Open();
  ASSERT_TRUE(Eventually([&] { return slow.IsPlaying() && Mixer().ChannelOf(slow.Voice()) >= 0; }));
  EXPECT_GE(Mixer().ChannelOf(ready.Voice()), 0);
  EXPECT_EQ(Mix_Playing(-1), 2);
}

// SDL's disk driver writes what a speaker would get, in real time, to a
// file: a clip and its negative started together cancel to silence there,
// which they do only when they begin on the same output sample.
class MixerOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_DISKAUDIOFILE", output.string().c_str(), 1);
    if (!world.Engine().Audio().OpenDevice(engine::MixerAudioDevice::Opener({.driver = "disk"})))
      GTEST_SKIP() << "SDL's disk audio driver is not available";
  }
  void TearDown() override { unsetenv("SDL_DISKAUDIOFILE"); }
  AudioSource& NewSource(engine::AudioClipPtr clip) {
    return world.Engine().CreateEntity("SoundAudioSource").AddComponent<AudioSource>(
        AudioSourceDef{.clip = std::move(clip), .playOnAwake = false});
  }
  // Closes the device (so the file is complete) and reads it: signed
  // 16-bit stereo.
  std::vector<std::int16_t> Written() {
    world.Engine().Audio().UseDevice(std::make_unique<engine::SilentAudioDevice>(world.Engine().Audio().Clock()));
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  dropshaft::test::TempFolder folder;
  std::filesystem::path output = folder / "out.raw";
  TestWorld world;
};

int PeakOf(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST_F(MixerOnDisk, VoicesStartedTogetherStayInStepToTheSample) {
  engine::Samples wave = engine::Synth::Render({.frequency = 440.0f, .duration = 0.3f, .amplitude = 0.5f});
  engine::Samples negative = wave;
  for (float& s : negative) s = -s;
  AudioSource& a = NewSource(engine::Synth::ToClip("wave", wave));
  AudioSource& b = NewSource(engine::Synth::ToClip("negative", negative));
  // Several times over, so a start that straddled the audio thread's pass
  // would be caught.
  for (int round = 0; round < 5; ++round) {
    AudioSource* both[] = {&a, &b};
    AudioSource::PlayTogether(both);
    ASSERT_TRUE(Eventually([&] { return !a.IsPlaying() && !b.IsPlaying(); }));
  }
  const std::vector<std::int16_t> together = Written();
  ASSERT_GT(together.size(), 5u * 2 * 13230) << "the rounds were written";
  EXPECT_LE(PeakOf(together), 2) << "the two voices did not start on the same sample";
}

TEST_F(MixerOnDisk, TheFileHearsAVoiceAlone) {
  // The check above is worth something only if the file carries sound.
  AudioSource& a = NewSource(engine::Synth::ToClip("wave", engine::Synth::Render({.frequency = 440.0f, .duration = 0.3f, .amplitude = 0.5f})));
  a.Play();
  ASSERT_TRUE(Eventually([&] { return !a.IsPlaying(); }));
  EXPECT_GT(PeakOf(Written()), 10000);
}

}  // namespace
