/*
 * Drives sound sources through a whole test engine and judges them by what the audio device
 * reports. A source gets a voice when it plays; the device holds that voice's gain and position,
 * while the source keeps its own volume, mute, loop flag and clip. Frames advance by a fixed 0.1
 * s, so a half-second clip ends after five of them. The tests follow a voice from its start
 * through pausing, disabling, a change of clip or device, and destruction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/base/ArgumentErrors.h"
#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "support/TestWorld.h"

namespace {
using engine::AudioSource;
using engine::AudioSourceDef;
using engine::LogLevel;
using testing_support::TestWorld;

engine::AudioClipPtr Clip(double seconds = 0.5) {
  // Zeroed samples are enough, since the tests depend on the length: 0.5 s gives 22050 mono
  // samples.
  return engine::AudioClip::FromFloat("beep", 44100, 1, std::vector<float>(static_cast<std::size_t>(seconds * 44100)));
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // playOnAwake is off unless a test asks for it, so a new source stays still until Play is
  // called.
  AudioSource& NewSource(AudioSourceDef def = {.clip = Clip(), .playOnAwake = false}) {
    return world.Engine().CreateEntity("SoundAudioSource").AddComponent<AudioSource>(std::move(def));
  }
  engine::AudioSystem& Audio() { return world.Engine().Audio(); }
  // Reads the gain by the source's current voice, so volume, mute and master are seen combined;
  // call it while the source holds a voice.
  float GainOf(const AudioSource& s) { return Audio().Device().Gain(s.Voice()); }

  TestWorld world{TestWorld::Options{.frameTime = 0.1f}};
};

TEST_F(AudioSourceTest, VolumeAndMuteAreKeptPerSourceUnderTheMaster) {
  AudioSource& a = NewSource();
  AudioSource& b = NewSource();
  a.SetVolume(0.3f);
  a.Play();
  b.Play();
  b.SetMute(true);
  EXPECT_FLOAT_EQ(GainOf(a), 0.3f);
  EXPECT_FLOAT_EQ(GainOf(b), 0.0f);
  EXPECT_TRUE(b.IsPlaying()) << "a muted source still plays";

  Audio().SetMasterVolume(0.5f);
  // 0.3 of its own times 0.5 from the master.
  EXPECT_FLOAT_EQ(GainOf(a), 0.15f);
  EXPECT_FLOAT_EQ(GainOf(b), 0.0f);

  Audio().SetMasterMute(true);
  EXPECT_FLOAT_EQ(GainOf(a), 0.0f);
  EXPECT_FLOAT_EQ(a.Volume(), 0.3f) << "the master mute leaves the source's own values";
  EXPECT_FALSE(a.Mute());

  Audio().SetMasterMute(false);
  EXPECT_FLOAT_EQ(GainOf(a), 0.15f);
  EXPECT_FLOAT_EQ(GainOf(b), 0.0f) << "its own mute outlives the master's";
  b.SetMute(false);
  EXPECT_FLOAT_EQ(GainOf(b), 0.5f);

  // A volume set while stopped is the one the next Play uses.
  a.Stop();
  a.SetVolume(0.8f);
  a.Play();
  // 0.8 times the master's 0.5, which stopping the source did not disturb.
  EXPECT_FLOAT_EQ(GainOf(a), 0.4f);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndNaNRejected) {
  AudioSource& s = NewSource();
  // The row with 0 comes last because the check after the rejected NaN expects that value to have
  // stayed.
  const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.4f, 0.4f}, {0.0f, 0.0f}};
  for (auto [given, kept] : cases) {
    s.SetVolume(given);
    EXPECT_FLOAT_EQ(s.Volume(), kept) << given;
  }
  try {
    s.SetVolume(std::numeric_limits<float>::quiet_NaN());
    ADD_FAILURE() << "NaN accepted";
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_EQ(e.ParamName(), "volume");
  }
  EXPECT_FLOAT_EQ(s.Volume(), 0.0f) << "the old volume stays";

  Audio().SetMasterVolume(3.0f);
  EXPECT_FLOAT_EQ(Audio().MasterVolume(), 1.0f);
}

TEST_F(AudioSourceTest, ASourceHoldsOneVoiceHoweverOftenItPlays) {
  AudioSource& a = NewSource();
  AudioSource& b = NewSource();
  a.Play();
  // Each Play replaces the voice before it; otherwise three would be counted below.
  a.Play();
  a.Play();
  EXPECT_EQ(Audio().Device().ActiveVoices(), 1);
  b.Play();
  EXPECT_EQ(Audio().Device().ActiveVoices(), 2);
  a.Stop();
  EXPECT_EQ(Audio().Device().ActiveVoices(), 1);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenTheSourceComesToLife) {
  // Leaving playOnAwake out of the definition leaves it on.
  AudioSource& eager = NewSource({.clip = Clip()});
  EXPECT_TRUE(eager.IsPlaying());
  AudioSource& quiet = NewSource({.clip = Clip(), .playOnAwake = false});
  EXPECT_FALSE(quiet.IsPlaying());
  AudioSource& empty = NewSource({});
  EXPECT_FALSE(empty.IsPlaying()) << "nothing to play";

  // Inside a template, once the template has been built.
  engine::Entity& made = world.Engine().Instantiate(
      [](engine::Entity& e) { e.AddComponent<AudioSource>(AudioSourceDef{.clip = Clip()}); }, {});
  EXPECT_TRUE(made.GetComponent<AudioSource>()->IsPlaying());
  // Playing a disabled source logs a warning, so an empty list shows that this was not tried while
  // the template was being built.
  EXPECT_TRUE(world.Log().Texts(LogLevel::Warning).empty());
}

TEST_F(AudioSourceTest, DisablingStopsAndReEnablingPlaysOnlyOnAwake) {
  AudioSource& eager = NewSource({.clip = Clip()});
  AudioSource& quiet = NewSource();
  quiet.Play();
  world.RunFrames(2);

  // Two ways to go quiet, through the entity and through the component, and both must free the
  // voice.
  eager.GetEntity().SetActive(false);
  quiet.SetEnabled(false);
  EXPECT_FALSE(eager.IsPlaying());
  EXPECT_FALSE(quiet.IsPlaying());
  EXPECT_EQ(Audio().Device().ActiveVoices(), 0);

  eager.GetEntity().SetActive(true);
  quiet.SetEnabled(true);
  EXPECT_TRUE(eager.IsPlaying());
  EXPECT_FLOAT_EQ(eager.Time(), 0.0f) << "from the beginning";
  EXPECT_FALSE(quiet.IsPlaying());
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlayWithAWarning) {
  AudioSource& s = NewSource();
  s.SetEnabled(false);
  s.Play();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(world.Log().Count(LogLevel::Warning, "Can not play a disabled audio source."), 1u);
}

TEST_F(AudioSourceTest, AChangedClipStopsThePlayingOne) {
  AudioSource& s = NewSource();
  const auto first = s.Clip();
  s.Play();
  s.SetClip(first);
  EXPECT_TRUE(s.IsPlaying()) << "the same clip changes nothing";
  s.SetClip(Clip(1.0));
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  // 0.9 s: the half-second clip would have been over after five frames.
  world.RunFrames(9);
  EXPECT_TRUE(s.IsPlaying()) << "the new, one-second clip";
}

TEST_F(AudioSourceTest, LoopIsReadWhenPlayStarts) {
  AudioSource& s = NewSource();
  s.Play();
  s.SetLoop(true);
  world.RunFrames(5);
  EXPECT_FALSE(s.IsPlaying()) << "started without looping";
  s.Play();
  s.SetLoop(false);
  // 1.2 s is past two passes of the clip, though the loop flag was cleared meanwhile.
  world.RunFrames(12);
  EXPECT_TRUE(s.IsPlaying()) << "started looping";
}

// IsPlaying lets go of a voice that is over, so asking every frame is cheap;
// a paused voice is not over and must still be there to resume.
TEST_F(AudioSourceTest, APausedVoiceIsKeptAndAFinishedOneReadsAsStoppedForGood) {
  AudioSource& s = NewSource();
  s.Play();
  world.RunFrames(1);
  s.Pause();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
  }
  // A whole second passes while paused; had it counted, the clip would be over long before
  // UnPause.
  world.RunFrames(10);
  EXPECT_FALSE(s.IsPlaying());
  s.UnPause();
  EXPECT_TRUE(s.IsPlaying()) << "the paused voice resumes";
  EXPECT_GT(s.Time(), 0.0f);

  world.RunFrames(6);  // 0.5 s in all
  EXPECT_FALSE(s.IsPlaying());
  // Read after IsPlaying, because that call is what lets the ended voice go.
  EXPECT_TRUE(s.Voice().IsNone());
  EXPECT_FALSE(s.IsPaused());
  EXPECT_EQ(s.Time(), 0.0f);
  s.Stop();
  s.Play();
  EXPECT_TRUE(s.IsPlaying()) << "played again after it was let go";
}

TEST_F(AudioSourceTest, DestroyingTheEntityEndsItsSound) {
  AudioSource& s = NewSource();
  // A looping sound cannot run out by itself, so its end must come from the destruction.
  s.SetLoop(true);
  s.Play();
  world.Engine().Destroy(s.Id());
  // A frame runs first, so that a destruction put off until the end of the frame is done before
  // the count is read.
  world.RunFrames(1);
  EXPECT_EQ(Audio().Device().ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, ANewDeviceEndsTheVoicesOfTheOld) {
  AudioSource& s = NewSource();
  s.SetLoop(true);
  s.Play();
  // The voice was started on the old device, so the source must read as stopped on the new one and
  // need another Play.
  Audio().UseDevice(std::make_unique<engine::SilentAudioDevice>(Audio().Clock()));
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
}

TEST(AudioSystemLifetime, AnEngineWithPlayingSourcesShutsDownCleanly) {
  // One source loops, one was played by its scene's builder before it woke:
  // the engine ends both as it goes.
  auto world = std::make_unique<TestWorld>();
  world->Engine().CreateEntity().AddComponent<AudioSource>(AudioSourceDef{.clip = Clip(), .loop = true});
  world->Engine().RegisterScene(0, [](engine::Engine& e) {
    e.CreateEntity().AddComponent<AudioSource>(AudioSourceDef{.clip = Clip(), .playOnAwake = false}).Play();
  });
  world->Engine().BootScene(0);
  EXPECT_EQ(world->Engine().Audio().Device().ActiveVoices(), 2);
  // Destroys the engine here, inside the test, with both voices still active.
  world.reset();
}

}  // namespace
