/*
 * Follows the opening of a sound output from the platform's opener to the first sound. The audio
 * system hands the opener a clock and gets back either a device or a reason for having none; it
 * then logs the outcome and remembers it, so that asking again does not open again. The two tests
 * take one path each: a refusal, after which sounds are still timed silently, and a success, after
 * which sources play through the new device.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioDevice.h"
#include "support/TestWorld.h"

// The engine opens its sound output only through the opener the platform
// hands it: these outputs are stand-ins, so no sound library is involved.
namespace {
using engine::AudioDeviceOpening;
using engine::LogLevel;
using testing_support::TestWorld;

// A silent device that says it is not, as a sound card would.
class LoudStandIn final : public engine::AudioDevice {
 public:
  // The inner device takes over the clock and does all the timing; the wrapper differs from it in
  // its description and in not being silent.
  explicit LoudStandIn(engine::AudioClock clock) : inner_(std::move(clock)) {}
  std::string Description() const override { return "a stand-in card"; }
  bool IsSilent() const override { return false; }
  bool Start(engine::VoiceId v, const engine::AudioClipPtr& c, bool loop, float gain) override {
    return inner_.Start(v, c, loop, gain);
  }
  void Stop(engine::VoiceId v) override { inner_.Stop(v); }
  void Pause(engine::VoiceId v) override { inner_.Pause(v); }
  void Resume(engine::VoiceId v) override { inner_.Resume(v); }
  void SetGain(engine::VoiceId v, float gain) override { inner_.SetGain(v, gain); }
  // StateOf is not overridden, so the base class works it out from this and IsPaused.
  bool IsActive(engine::VoiceId v) override { return inner_.IsActive(v); }
  bool IsPaused(engine::VoiceId v) const override { return inner_.IsPaused(v); }
  double Position(engine::VoiceId v) const override { return inner_.Position(v); }
  float Gain(engine::VoiceId v) const override { return inner_.Gain(v); }
  int ActiveVoices() const override { return inner_.ActiveVoices(); }

 private:
  engine::SilentAudioDevice inner_;
};

TEST(OpenDevice, AFailedOpeningIsOneWarningAndIsNotTriedAgain) {
  TestWorld world(TestWorld::Options{.frameTime = 0.1f});
  engine::AudioSystem& audio = world.Engine().Audio();
  int tries = 0;
  // The clock is ignored, for there is no device to run on it; the count tells how often the
  // system really asked.
  const engine::AudioDeviceOpener noCard = [&](engine::AudioClock) {
    ++tries;
    return AudioDeviceOpening{nullptr, "no card in this machine"};
  };
  EXPECT_FALSE(audio.OpenDevice(noCard));
  EXPECT_FALSE(audio.OpenDevice(noCard));
  // An empty opener is refused as well, and adds no second warning to the one counted below.
  EXPECT_FALSE(audio.OpenDevice(nullptr)) << "a platform without sound";
  EXPECT_EQ(tries, 1);
  EXPECT_TRUE(audio.IsSilent());
  const std::vector<std::string> warnings = world.Log().Texts(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // The opener's reason is quoted in the brackets.
  EXPECT_EQ(warnings[0], "[Audio] No sound device (no card in this machine); the game plays without sound.");

  // Sound goes on being timed, so game code waiting for it is unaffected.
  auto& source = world.Engine().CreateEntity("SoundAudioSource").AddComponent<engine::AudioSource>(
      engine::AudioSourceDef{.clip = engine::AudioClip::FromFloat("beep", 44100, 1, std::vector<float>(22050)),
                             .playOnAwake = false});
  source.Play();
  // 22050 samples at 44100 Hz last 0.5 s: four frames reach 0.4 s, the fifth the end.
  world.RunFrames(4);
  EXPECT_TRUE(source.IsPlaying());
  world.RunFrames(1);
  EXPECT_FALSE(source.IsPlaying());
}

TEST(OpenDevice, TheOpenedDeviceIsPlayedThroughOnTheEnginesUnscaledClock) {
  TestWorld world(TestWorld::Options{.frameTime = 0.1f});
  engine::AudioSystem& audio = world.Engine().Audio();
  int tries = 0;
  const engine::AudioDeviceOpener card = [&](engine::AudioClock clock) {
    ++tries;
    return AudioDeviceOpening{std::make_unique<LoudStandIn>(std::move(clock)), {}};
  };
  // Asserted, because the checks below make sense just for an opened device.
  ASSERT_TRUE(audio.OpenDevice(card));
  EXPECT_TRUE(audio.OpenDevice(card)) << "already open";
  EXPECT_EQ(tries, 1);
  EXPECT_FALSE(audio.IsSilent());
  EXPECT_EQ(audio.Device().Description(), "a stand-in card");
  EXPECT_EQ(world.Log().Texts(LogLevel::Info), std::vector<std::string>{"[Audio] Sound through a stand-in card."});

  world.Engine().Clock().timeScale = 0.0f;  // a paused game still hears its sounds end
  auto& source = world.Engine().CreateEntity("SoundAudioSource").AddComponent<engine::AudioSource>(
      engine::AudioSourceDef{.clip = engine::AudioClip::FromFloat("beep", 44100, 1, std::vector<float>(22050)),
                             .playOnAwake = false});
  source.Play();
  // 0.6 s of unscaled time pass against a half-second clip, while scaled time stands still.
  world.RunFrames(6);
  EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
