/*
 * Checks that a button press and a toggle change in either direction start the click sound, and
 * that a press without a sound controller logs no error. The fixture registers a clip under the
 * click's id, and the checks ask the controller whether that id is playing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FlowTestKit.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Toggle.h"
#include "game/flow/ButtonClickSound.h"
#include "game/sound/AudioController.h"

namespace {
using dropshaft::AudioController;
using dropshaft::ButtonClickSound;
using flow_test::FlowEnvironment;

class ButtonClickSoundTest : public ::testing::Test {
 protected:
  ButtonClickSoundTest() {
    auto& audio = env.Engine().CreateEntity("Audio").AddComponent<AudioController>();
    // One second of mono samples, long enough to be still playing when a check directly follows
    // the click.
    const std::vector<float> second(44100, 0.1f);
    dropshaft::Sound click;
    click.id = ButtonClickSound::clickSoundId;
    click.audio = engine::AudioClip::FromFloat("click", 44100, 1, second);
    audio.sounds = {click};
    controller = &audio;
  }
  bool ClickPlaying() const { return controller->IsSoundPlaying(ButtonClickSound::clickSoundId); }

  FlowEnvironment env;
  AudioController* controller = nullptr;
};

TEST_F(ButtonClickSoundTest, ClicksAndToggleChangesPlayTheClickSound) {
  engine::Button& button = flow_test::MakeButton(env.Engine(), "Button");
  button.GetEntity().AddComponent<ButtonClickSound>();
  auto& toggle = env.Engine().CreateEntity("Toggle").AddComponent<engine::Toggle>();
  toggle.GetEntity().AddComponent<ButtonClickSound>();
  env.Frame();
  ASSERT_FALSE(ClickPlaying());

  button.OnPointerClick();
  EXPECT_TRUE(ClickPlaying());
  // Without this stop the button's clip would still be playing, and the toggle's check would pass
  // whatever the toggle did.
  controller->StopSound(ButtonClickSound::clickSoundId);

  toggle.SetIsOn(true);
  EXPECT_TRUE(ClickPlaying());
  controller->StopSound(ButtonClickSound::clickSoundId);
  toggle.SetIsOn(false);
  EXPECT_TRUE(ClickPlaying()) << "whatever the new value";
}

TEST(ButtonClickSoundWithoutAudioTest, StaysSilentWithoutASoundController) {
  FlowEnvironment env;
  engine::Button& button = flow_test::MakeButton(env.Engine(), "Button");
  button.GetEntity().AddComponent<ButtonClickSound>();
  env.Frame();
  button.OnPointerClick();
  EXPECT_TRUE(env.world.Log().Texts(engine::LogLevel::Error).empty());
}

}  // namespace
