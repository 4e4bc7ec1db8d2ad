#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/sound/Sound.h"
#include "game/sound/SoundsGroup.h"

namespace engine {
class Slider;
class Toggle;
}  // namespace engine

namespace dropshaft {

// The game's one sound component: a table of sound effects addressed by
// small integer ids, groups of those ids, and a music rotation that plays
// the `music` clips one after another, endlessly. It follows the stored
// music and sound switches (Settings) and reacts at once to their events.
//
// Registration, persistent and first one wins: at Awake, when the registry
// already holds an AudioController, this one destroys its own entity and
// does nothing more; otherwise it registers (Velmora::Singletons) and keeps
// its entity across scene loads. Fetch it with
// Velmora::Singletons::Get<AudioController>() after checking Has.
//
// Start: one source per playable record on a child entity named
// "SoundAudioSource" (a record without a clip or with a volume scale of 0 is
// reported with a warning and keeps no source); the groups are checked
// against the table (one error line per missing id); the switches are read
// from Settings and follow its musicChanged and soundChanged events.
//
// Lookups by id take the first record or group in list order; an id that
// matches nothing does nothing, silently, and the queries answer false.
// A record without a source is passed over by every operation (and reads as
// not playing). An empty group and an empty music list are reported once
// at Start with a warning; playing such a group and the rotation then do
// nothing. Main thread only.
class AudioController final : public engine::Component {
 public:
  // ---- scene fields ----
  engine::Ref<engine::AudioSource> musicAudioSource{};
  float musicScale = 1.0f;  // 0 to 1: applied by SetMusicVolume
  std::vector<engine::AudioClipPtr> music{};
  std::vector<Sound> sounds{};
  // Group up sounds together.
  std::vector<SoundsGroup> soundGroups{};

  // If sound is on, plays the first record with the id (restarting it).
  void PlaySound(int soundId);
  // The same, placed between the speakers: -1 left, 0 centre, +1 right
  // (the record keeps the place for its later plays until told another).
  void PlaySoundPanned(int soundId, float pan);
  // If sound is on, plays the first record with the id in a loop.
  void PlaySoundContinuously(int soundId);
  // Plays a sound of the first group with the id, picked uniformly with the
  // engine's random generator (PlaySound applies the sound switch).
  void PlayRandomSoundFromGroup(int groupId);
  // Stops the first record with the id and ends its looping, whatever the switches.
  void StopSound(int soundId);
  void StopSoundsGroup(int groupId);
  void MuteSound(bool mute, int soundId);
  void MuteSounds(bool mute, std::span<const int> soundsIds);
  void MuteSoundsGroup(bool mute, int groupId);
  // Whether any record has the id.
  bool IsSoundAvailable(int soundId) const;
  // Whether the source of the first record with the id is playing.
  bool IsSoundPlaying(int id) const;
  // Music source volume = musicScale × volume.
  void SetMusicVolume(float volume);
  void SetMusicVolume(const engine::Slider& slider);
  // Every record's source volume = its volumeScale × volume.
  void SetSoundVolume(float volume);
  void SetSoundVolume(const engine::Slider& slider);
  // Whether the music rotation should play; false also stops the music.
  void PlayMusic(bool play);
  // The music switch; false also stops the music.
  void EnableMusic(bool enable);
  void EnableMusic(const engine::Toggle& toggle);
  // The sound switch; false also stops every record (ending loops); true
  // restarts nothing.
  void EnableSound(bool enable);
  void EnableSound(const engine::Toggle& toggle);

  // The music dips under what must be heard: while one of `duckUnderSounds`
  // plays, or while a caller holds it down (a video is showing), it eases
  // to `duckLevel` of its volume in `duckSeconds` of real time, and back.
  std::vector<int> duckUnderSounds{};
  float duckLevel = 0.35f;
  float duckSeconds = 0.2f;
  void SetDucked(bool ducked) { duckHeld_ = ducked; }
  // The music's dip now: 1 not dipped, duckLevel fully dipped.
  float Duck() const { return duck_; }

  // ---- music layers ----
  // Parts of the music that play in step with it, each on a source of its
  // own: one clip per entry of `music` (none where that piece has no such
  // layer), as long as that entry. Whenever the rotation starts a piece its
  // layers start with it, on the same output sample, so they stay in step
  // for as long as it plays; they stop with the music (its switch, PlayMusic).
  // Each sounds at its level (0 to 1) of the music's volume and follows
  // the music's dip. A level eases to what is asked for, from silent to
  // full in `layerFadeSeconds` of real time, so a layer fades in and out
  // and never cuts in.
  struct MusicLayer {
    engine::Ref<engine::AudioSource> source{};
    std::vector<engine::AudioClipPtr> clips{};
  };
  std::vector<MusicLayer> musicLayers{};
  float layerFadeSeconds = 2.0f;
  // The levels wanted, in the order of musicLayers; a layer left out is
  // asked for 0, and each level is clamped to [0, 1] (NaN reads as 0).
  void SetMusicLayerLevels(std::span<const float> levels);
  // A layer's level now (0 for one that does not exist).
  float MusicLayerLevel(std::size_t layer) const;
  // Moves whenever the levels wanted, the number of layers or SetInRun's
  // value change, and no two controllers ever share one: whoever asks for
  // the same levels every frame need not ask again while it stands.
  std::uint64_t LayerLevelsStamp() const { return layerStamp_; }
  // Whether a run is being played: where the build has no thread to make
  // the music on (the browser's), the clips still to make are made one a
  // frame only outside a run, or while a piece waits for its own, so that no
  // frame of play stalls on them.
  void SetInRun(bool inRun) {
    if (inRun == inRun_) return;
    inRun_ = inRun;
    layerStamp_ = ++lastStamp_;
  }

  // Read-only views for tools and tests.
  bool SoundOn() const { return soundOn; }
  bool MusicOn() const { return musicOn; }
  bool MusicWanted() const { return playMusic; }
  // The rotation, head first.
  const std::deque<engine::AudioClipPtr>& MusicPlaylist() const { return musicPlaylist; }
  // This controller gave way to an earlier one and destroyed itself.
  bool IsDuplicate() const { return duplicate_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Sound* FindSound(int soundId);
  const Sound* FindSound(int soundId) const;
  const SoundsGroup* FindGroup(int groupId) const;
  void AssignAudioSources();
  void CheckGroups();
  void StopMusicSource();
  void UpdateDuck();
  void UpdateLayers();
  float MusicLevel();
  void StartPiece(const engine::AudioClipPtr& clip);
  // Whether the piece's clips (its bed and its layers) are all made.
  bool PieceMade(const engine::AudioClipPtr& clip) const;
  // Without a thread to make clips on: makes one, and says whether the
  // piece due to start must wait for its own.
  bool MakeClipsAhead(bool due);

  bool soundOn = false;
  bool musicOn = false;
  bool duckHeld_ = false;
  float duck_ = 1.0f;
  float musicLevel_ = -1.0f;  // the music source's volume without the dip; read at the first dip
  bool playMusic = false;
  std::vector<float> layerWanted_{};
  std::vector<float> layerLevel_{};
  // Every layer is at the level it is wanted at, its source's volume written
  // for `settledLevel_`: nothing to do until a wanted level, the music's
  // level or the layers change.
  bool layersSettled_ = false;
  float settledLevel_ = 0.0f;
  // Every controller's stamps come from one count (main thread only).
  static inline std::uint64_t lastStamp_ = 0;
  std::uint64_t layerStamp_ = ++lastStamp_;
  std::deque<engine::AudioClipPtr> musicPlaylist{};

  bool inRun_ = false;
  bool duplicate_ = false;
  bool registered_ = false;
  int soundListener_ = 0;
  int musicListener_ = 0;
};

}  // namespace dropshaft
