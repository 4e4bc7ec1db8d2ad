/*
 * Runs the audio system against a sound driver that cannot be opened. The failed attempts must
 * leave it silent with a single warning in the log, while a clip still runs out its length in
 * frame time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/sdl/MixerAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "support/TestWorld.h"

namespace {
using engine::LogLevel;
using testing_support::TestWorld;

// A driver SDL does not have stands for a machine without a sound card.
const engine::MixerSettings kNoDevice{.driver = "no-such-sound-driver"};

TEST(NoSoundCard, TheGamePlaysSilentlyAndSaysSoOnce) {
  TestWorld world(TestWorld::Options{.frameTime = 0.1f});
  engine::AudioSystem& audio = world.Engine().Audio();
  EXPECT_FALSE(audio.OpenDevice(engine::MixerAudioDevice::Opener(kNoDevice)));
  EXPECT_FALSE(audio.OpenDevice(engine::MixerAudioDevice::Opener(kNoDevice))) << "asking again changes nothing";
  // Default settings are refused as well, so the silent state does not depend on which driver is
  // asked for later.
  EXPECT_FALSE(audio.OpenDevice(engine::MixerAudioDevice::Opener()));
  EXPECT_TRUE(audio.IsSilent());

  const std::vector<std::string> warnings = world.Log().Texts(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // Finding the prefix at position 0 is a starts-with test; the reason inside the brackets is left
  // open.
  EXPECT_EQ(warnings[0].rfind("[Audio] No sound device (", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << "one line";
  EXPECT_TRUE(world.Log().Texts(LogLevel::Error).empty());

  // Sound goes on being timed, so game code waiting for it is unaffected.
  auto& source = world.Engine().CreateEntity("SoundAudioSource").AddComponent<engine::AudioSource>(
      engine::AudioSourceDef{.clip = engine::AudioClip::FromFloat("beep", 44100, 1, std::vector<float>(22050)),
                             .playOnAwake = false});
  // 22050 samples at 44100 Hz last 0.5 s. At 0.1 s a frame, four frames reach 0.4 s and the fifth
  // ends the clip.
  source.Play();
  world.RunFrames(4);
  EXPECT_TRUE(source.IsPlaying());
  world.RunFrames(1);
  EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
