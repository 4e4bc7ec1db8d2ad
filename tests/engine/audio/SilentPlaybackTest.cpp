/*
 * Pins down how long a sound lasts when nothing is heard, from the source down to the device. The
 * first tests step an engine by 0.1 s frames and watch a half-second clip through play, restart,
 * loop, stop and pause. The later ones build the silent device alone on a clock variable, which
 * lets them stand exactly on the end of a clip. A voice's position counts from its start on that
 * clock, with pauses taken out, and time scaling has no part in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "support/TestWorld.h"

namespace {
using engine::AudioSource;
using engine::AudioSourceDef;
using testing_support::TestWorld;

// The length in seconds times the rate is cut to whole samples: 0.5 s gives 22050.
engine::AudioClipPtr Clip(double seconds) {
  return engine::AudioClip::FromFloat("beep", 44100, 1, std::vector<float>(static_cast<std::size_t>(seconds * 44100)));
}

// Frames of 0.1 s on the silent device: a half-second clip lasts five frames.
class SilentPlayback : public ::testing::Test {
 protected:
  AudioSource& NewSource(bool loop = false) {
    return world.Engine().CreateEntity("SoundAudioSource").AddComponent<AudioSource>(
        AudioSourceDef{.clip = Clip(0.5), .loop = loop, .playOnAwake = false});
  }
  TestWorld world{TestWorld::Options{.frameTime = 0.1f}};
};

// The parameter is the engine's time scale.
class SilentPlaybackAtTimeScale : public SilentPlayback, public ::testing::WithParamInterface<float> {};

TEST_P(SilentPlaybackAtTimeScale, AClipPlaysForItsLengthOfUnscaledTime) {
  world.Engine().Clock().timeScale = GetParam();
  AudioSource& source = NewSource();
  ASSERT_TRUE(world.Engine().Audio().IsSilent());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_FLOAT_EQ(source.Time(), 0.0f);

  world.RunFrames(4);
  EXPECT_TRUE(source.IsPlaying());
  // At scale 2.5 scaled time would already be at 1.0 s and at scale 0 still at nothing; the same
  // 0.4 s at each scale shows that the unscaled clock is used.
  EXPECT_NEAR(source.Time(), 0.4f, 1e-4f);

  world.RunFrames(1);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FLOAT_EQ(source.Time(), 0.0f);
  EXPECT_EQ(world.Engine().Audio().Device().ActiveVoices(), 0);
}

INSTANTIATE_TEST_SUITE_P(PausedNormalAndFast, SilentPlaybackAtTimeScale, ::testing::Values(0.0f, 1.0f, 2.5f),
                         [](const ::testing::TestParamInfo<float>& scale) {
                           // Exact comparison is enough, as the parameters are the literals above
                           // passed on untouched. The results become parts of test names, so they
                           // must differ and hold no dots.
                           return scale.param == 0.0f ? std::string("paused")
                                  : scale.param == 1.0f ? std::string("normal") : std::string("fast");
                         });

TEST_F(SilentPlayback, PlayWhilePlayingRestartsFromTheBeginning) {
  AudioSource& source = NewSource();
  source.Play();
  world.RunFrames(3);
  source.Play();
  // No frame runs between Play and this read, so a position of 0.3 would mean that the old voice
  // went on.
  EXPECT_FLOAT_EQ(source.Time(), 0.0f);
  world.RunFrames(4);
  EXPECT_TRUE(source.IsPlaying()) << "0.7 s after the first start, 0.4 s after the restart";
  world.RunFrames(1);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SilentPlayback, ALoopNeverEndsUntilStopped) {
  AudioSource& source = NewSource(/*loop=*/true);
  source.Play();
  world.RunFrames(23);
  EXPECT_TRUE(source.IsPlaying());
  // 2.3 s are four full passes of 0.5 s and 0.3 s of the fifth.
  EXPECT_NEAR(source.Time(), 0.3f, 1e-4f) << "the position runs within the current pass";

  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FLOAT_EQ(source.Time(), 0.0f);
  world.RunFrames(1);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SilentPlayback, StopEndsAtOnceAndPlayStartsOver) {
  AudioSource& source = NewSource();
  source.Stop();  // not playing: nothing happens
  source.Play();
  // These 0.2 s must not shorten the second play, which again takes five frames.
  world.RunFrames(2);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FLOAT_EQ(source.Time(), 0.0f);

  source.Play();
  world.RunFrames(4);
  EXPECT_TRUE(source.IsPlaying());
  world.RunFrames(1);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SilentPlayback, PauseHoldsThePositionUntilUnPause) {
  AudioSource& source = NewSource();
  source.Play();
  world.RunFrames(2);
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);

  // One second, twice the length of the clip, passes without moving the position.
  world.RunFrames(10);
  EXPECT_TRUE(source.IsPaused());
  EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);

  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_FALSE(source.IsPaused());
  world.RunFrames(2);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 0.4f, 1e-4f);
  world.RunFrames(1);
  EXPECT_FALSE(source.IsPlaying()) << "0.5 s of playing, the pause not counted";
}

TEST_F(SilentPlayback, PlayAndStopWhilePausedLeaveThePause) {
  AudioSource& source = NewSource();
  source.Play();
  world.RunFrames(2);
  source.Pause();
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_FALSE(source.IsPaused());
  // Play on a paused source starts over; it does not resume at 0.2 s.
  EXPECT_FLOAT_EQ(source.Time(), 0.0f);

  source.Pause();
  source.Stop();
  EXPECT_FALSE(source.IsPaused());
  source.UnPause();  // stopped: nothing resumes
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SilentPlayback, PausingAnEndedClipDoesNotRevive) {
  AudioSource& source = NewSource();
  source.Play();
  world.RunFrames(6);
  // Pause is the first call after the end, so it has to notice by itself that the voice was over
  // at 0.5 s.
  source.Pause();
  source.UnPause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FALSE(source.IsPaused());
}

TEST(SilentAudioDevice, KeepsTimeOnItsClockAndStartsNoEmptyClip) {
  // Starting at 10 instead of 0 shows that positions count from the voice's start and not from the
  // clock's zero.
  double now = 10.0;
  engine::SilentAudioDevice device([&] { return now; });
  const auto clip = engine::AudioClip::FromInt16("tick", 8000, 2, std::vector<std::int16_t>(2 * 2000));  // 0.25 s
  ASSERT_TRUE(device.Start({1}, clip, false, 0.5f));
  EXPECT_FALSE(device.Start({2}, engine::AudioClip::FromFloat("empty", 8000, 1, {}), false, 1.0f));
  EXPECT_FALSE(device.Start({3}, nullptr, false, 1.0f));
  EXPECT_EQ(device.ActiveVoices(), 1);
  EXPECT_FLOAT_EQ(device.Gain({1}), 0.5f);

  now = 10.2;
  EXPECT_TRUE(device.IsActive({1}));
  EXPECT_NEAR(device.Position({1}), 0.2, 1e-9);
  // Exactly 0.25 s in: a position equal to the length already counts as over.
  now = 10.25;
  EXPECT_FALSE(device.IsActive({1}));
  EXPECT_FALSE(device.IsActive({99})) << "unknown ids are simply not playing";
  EXPECT_EQ(device.ActiveVoices(), 0);
}

}  // namespace

namespace {

// The silent device answers StateOf with one look at the voice: it must be
// what its IsActive and IsPaused say, which a device without its own answer
// is asked.
TEST(SilentDevice, StateOfIsWhatIsActiveAndIsPausedSay) {
  double now = 0.0;
  // The qualified name switches off virtual dispatch, so the base class version runs even on a
  // silent device.
  const auto composed = [](engine::AudioDevice& d, engine::VoiceId v) {
    return d.AudioDevice::StateOf(v);  // the default, from IsActive and IsPaused
  };
  using State = engine::AudioDevice::VoiceState;
  engine::SilentAudioDevice a([&now] { return now; });
  // Two devices get the same calls, since asking about a finished voice may make a device forget
  // it; with a single one, the first answer could shape the second.
  engine::SilentAudioDevice b([&now] { return now; });
  const engine::VoiceId voice{7};
  for (engine::SilentAudioDevice* d : {&a, &b}) ASSERT_TRUE(d->Start(voice, Clip(0.5), false, 1.0f));
  const auto same = [&](State want, const char* when) {
    EXPECT_EQ(a.StateOf(voice), want) << when;
    EXPECT_EQ(composed(b, voice), want) << when;
  };
  same(State::Sounding, "started");
  now = 0.2;
  for (engine::SilentAudioDevice* d : {&a, &b}) d->Pause(voice);
  // The clip was held at 0.2 s with 0.3 s to go, so once resumed at 5.0 it ends at 5.3 and is over
  // at 5.4.
  now = 5.0;
  same(State::Paused, "paused past its length");
  for (engine::SilentAudioDevice* d : {&a, &b}) d->Resume(voice);
  same(State::Sounding, "resumed");
  now = 5.4;
  same(State::Over, "at its end");
  // Asked again once the voice may have been dropped, the answer must stay the same.
  same(State::Over, "and forgotten");
  EXPECT_EQ(a.ActiveVoices(), 0);
  EXPECT_EQ(a.StateOf(engine::VoiceId{99}), State::Over) << "never started";
}

}  // namespace
