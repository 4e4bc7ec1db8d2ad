#include "game/scenes/AudioSetup.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "game/flow/DontDestroyOnLoad.h"
#include "game/scenes/GameSounds.h"
#include "game/sound/AudioController.h"

namespace dropshaft::scenes {

void AddAudioController(engine::Engine& engine) {
  engine::Entity& entity = engine.CreateEntity("AudioController");
  entity.AddComponent<DontDestroyOnLoad>();
  auto& controller = entity.AddComponent<AudioController>();

  engine::Entity& musicEntity = engine.CreateEntity("MusicAudioSource");
  musicEntity.GetTransform().SetParent(entity.Id(), false);
  // The music sits under the effects, so landings stay easy to hear: its
  // source plays at 0.6 (nothing in the game sets the music's volume, so
  // the source's own volume is what the mix gets).
  controller.musicAudioSource =
      &musicEntity.AddComponent<engine::AudioSource>(engine::AudioSourceDef{.volume = 0.6f, .playOnAwake = false});
  controller.musicScale = 0.6f;
  // The music dips under a lost ball, so the loss is heard.
  controller.duckUnderSounds = {GameSounds::kDeath};
  controller.music = GameSounds::Music();

  for (const GameSounds::Effect& effect : GameSounds::Effects())
    controller.sounds.push_back(Sound{.id = effect.id, .audio = effect.clip, .volumeScale = effect.volumeScale});
  controller.soundGroups = {
      SoundsGroup{.name = "reward", .id = GameSounds::kRewardGroup, .soundIds = GameSounds::RewardGroup()}};

  // The music starts with the menu; the effects come with play, the second
  // piece a rotation later.
  std::vector<engine::AudioClipPtr> soonest{GameSounds::Music().front()};
  for (const GameSounds::Effect& effect : GameSounds::Effects()) soonest.push_back(effect.clip);
  soonest.insert(soonest.end(), GameSounds::Music().begin() + 1, GameSounds::Music().end());
  engine.Audio().Prepare(std::move(soonest));
}

}  // namespace dropshaft::scenes
