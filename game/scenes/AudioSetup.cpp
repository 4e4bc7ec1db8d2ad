#include "game/scenes/AudioSetup.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "game/flow/DontDestroyOnLoad.h"
#include "game/flow/MusicDepthFollower.h"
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
  // The layers that build with depth, silent until asked for, each on its
  // own source beside the music's.
  for (const auto& clips : GameSounds::MusicLayers()) {
    engine::Entity& layerEntity = engine.CreateEntity("MusicLayerAudioSource");
    layerEntity.GetTransform().SetParent(entity.Id(), false);
    controller.musicLayers.push_back(AudioController::MusicLayer{
        .source = &layerEntity.AddComponent<engine::AudioSource>(engine::AudioSourceDef{.volume = 0.0f, .playOnAwake = false}),
        .clips = clips});
  }

  for (const GameSounds::Effect& effect : GameSounds::Effects())
    controller.sounds.push_back(Sound{.id = effect.id, .audio = effect.clip, .volumeScale = effect.volumeScale});
  controller.soundGroups = {
      SoundsGroup{.name = "reward", .id = GameSounds::kRewardGroup, .soundIds = GameSounds::RewardGroup()}};

  // This scene's say in how full the music is (the controller itself may
  // be an earlier scene's).
  engine.CreateEntity("MusicDepth").AddComponent<MusicDepthFollower>();

  // The music starts with the menu, all of its first piece's layers at
  // once; the effects come with play, the second piece a rotation later.
  std::vector<engine::AudioClipPtr> soonest{GameSounds::Music().front()};
  for (const auto& layer : GameSounds::MusicLayers()) soonest.push_back(layer.front());
  for (const GameSounds::Effect& effect : GameSounds::Effects()) soonest.push_back(effect.clip);
  for (std::size_t piece = 1; piece < GameSounds::Music().size(); ++piece) {
    soonest.push_back(GameSounds::Music()[piece]);
    for (const auto& layer : GameSounds::MusicLayers()) soonest.push_back(layer[piece]);
  }
  engine.Audio().Prepare(std::move(soonest));
}

}  // namespace dropshaft::scenes
