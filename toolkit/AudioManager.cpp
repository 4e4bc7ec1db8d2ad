/*
 * Keeps a playlist whose entries pair a piece of music with a reference to a shared audio source,
 * and passes mute, pause and stop on to that source. Start makes the source before it adds the
 * configured music, because AddMusic copies the reference as it stands at that moment.
 */
#include "toolkit/AudioManager.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "toolkit/extensions/CollectionExts.h"

namespace Velmora {

void AudioManager::Start() {
  CreateMusicSource();
  // Added without shuffling, then shuffled once at the end; passing true here would permute the
  // whole list again after each entry.
  for (const Audio& entry : musicList) AddMusic(entry, false);
  if (shuffleMusic) ShuffleMusicPlaylist();
}

void AudioManager::CreateMusicSource() {
  if (musicAudioSource) return;
  engine::Entity& child = GetEngine().CreateEntity("Music Audio Source");
  child.GetTransform().SetParent(Id(), false);
  auto& source = child.AddComponent<engine::AudioSource>(engine::AudioSourceDef{.playOnAwake = false});
  musicAudioSource = &source;
}

void AudioManager::OnDestroy() {
  if (!duplicate) INSTANCE = nullptr;
}

// A negative index turns into a huge unsigned one, so at() throws for it just as for one past the
// end.
const AudioManager::Audio& AudioManager::PlaylistEntry(int index) const {
  return musicPlaylist.at(static_cast<std::size_t>(index)).info;
}

engine::AudioSource* AudioManager::PlaylistSource(int index) const {
  return musicPlaylist.at(static_cast<std::size_t>(index)).source.Get();
}

void AudioManager::AddMusic(Audio audio, bool shuffle) {
  musicPlaylist.push_back(AudioSource{std::move(audio), musicAudioSource});
  if (shuffle) ShuffleMusicPlaylist();
}

void AudioManager::ShuffleMusicPlaylist() { CollectionExts::Shuffle(musicPlaylist); }

void AudioManager::MuteMusic(bool mute) {
  if (auto* source = musicAudioSource.Get()) source->SetMute(mute);
}

void AudioManager::PauseMusic(bool pause) {
  auto* source = musicAudioSource.Get();
  if (source == nullptr) return;
  if (pause) {
    source->Pause();
  } else {
    source->UnPause();
  }
}

void AudioManager::StopMusic() {
  if (auto* source = musicAudioSource.Get()) source->Stop();
}

bool AudioManager::StartMusic(bool /*restartStopped*/) { return !musicPlaylist.empty(); }

bool AudioManager::RemoveMusic(int /*id*/, bool /*forcefully*/) { return false; }

void AudioManager::AddSound(Audio /*audio*/) {}

}  // namespace Velmora
