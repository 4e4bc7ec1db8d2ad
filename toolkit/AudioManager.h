#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Velmora {

// A general music component for scenes: a playlist of music entries built
// from `musicList` before the first frame, all bound to one audio source
// (the scene's, or a child entity "Music Audio Source" it makes), with mute,
// pause, stop and shuffle. Nothing in it starts playback, and its sound
// effect side (soundsList, soundGroups, AddSound) has no behaviour.
//
// Registration does not run: no manager ever registers itself, so INSTANCE
// stays none and `duplicate` false. Giving way to an earlier manager would
// mean destroying a single component, which the engine does not do (only
// whole entities), and nothing in the game looks a manager up. The
// `dontDestroy` and `destroyEncounteredAudioManagers` settings are kept for
// scenes but read by nothing.
//
// Main thread only.
class AudioManager final : public engine::Component {
 public:
  // One configured music or sound entry. The manager copies these into its
  // playlist and reads none of their fields itself.
  struct Audio {
    std::string name{};
    int id = 0;
    engine::AudioClipPtr clip{};
    bool isPersistent = false;
    float volumeScale = 1.0f;
    bool fadeIn = false;
    bool fadeOut = false;
    float fadeInDuration = 0.0f;
    float fadeOutDuration = 0.0f;
  };

  struct SoundsGroup {
    int id = 0;
    std::vector<int> soundsList{};
  };

  // The registered manager of the process: always none (see above).
  static inline engine::Ref<AudioManager> INSTANCE{};

  // ---- scene fields (several are declared settings that nothing reads) ----
  bool dontDestroy = false;
  bool destroyEncounteredAudioManagers = false;
  float musicVolume = 1.0f;
  std::vector<Audio> musicList{};
  bool shuffleMusic = false;
  bool autoStart = false;
  int firstMusicId = -1;
  float soundVolume = 1.0f;
  std::vector<Audio> soundsList{};
  std::vector<SoundsGroup> soundGroups{};
  // Made at Start unless the scene set one.
  engine::Ref<engine::AudioSource> musicAudioSource{};

  int MusicPlaylistLength() const { return static_cast<int>(musicPlaylist.size()); }
  // The entry at `index` of the playlist and the source it is bound to (none
  // when it was added before the music source existed). Throws
  // std::out_of_range for an index outside the playlist.
  const Audio& PlaylistEntry(int index) const;
  engine::AudioSource* PlaylistSource(int index) const;

  // Appends (audio, the music source) to the playlist; then shuffles it all
  // when `shuffle` is true.
  void AddMusic(Audio audio, bool shuffle);
  // Permutes the playlist with CollectionExts::Shuffle.
  void ShuffleMusicPlaylist();
  // These act on the music source and do nothing when there is none.
  void MuteMusic(bool mute);
  void PauseMusic(bool pause);
  void StopMusic();
  // True when the playlist holds an entry; starts nothing.
  bool StartMusic(bool restartStopped);
  // Removes nothing; false.
  bool RemoveMusic(int id, bool forcefully);
  // Does nothing.
  void AddSound(Audio audio);

  void Start() override;
  void OnDestroy() override;

 private:
  // One playlist entry.
  struct AudioSource {
    Audio info{};
    engine::Ref<engine::AudioSource> source{};
  };

  void CreateMusicSource();

  std::vector<AudioSource> musicPlaylist{};
  std::vector<AudioSource> sounds{};
  bool duplicate = false;
};

}  // namespace Velmora
