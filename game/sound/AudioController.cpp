/*
 * Runs the game's sound effects and its music from one component. Effect calls look a record up by
 * id and hand the work to that record, which plays on the source Start gave it. Music is driven
 * from Update, which first moves the dip, then the layer levels, and then starts the next piece
 * when nothing is playing and both musicOn and playMusic allow it. The undipped music level and
 * the current dip are kept as separate factors, and the volumes of the bed and of its layers are
 * worked out from them.
 */
#include "game/sound/AudioController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipPreparer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/profile/Settings.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

using engine::Log;
using Velmora::Singletons;

// ------------------------------------------------------------------ lifecycle

void AudioController::Awake() {
  if (Singletons::Has(this)) {
    // The controller of an earlier scene keeps playing; this one never starts.
    duplicate_ = true;
    // With duplicate_ set before this call, Start, Update and OnDestroy return at once if they
    // still reach this component, so it neither plays anything nor removes the registered
    // controller's entry.
    engine::Destroy(GetEntity());
    return;
  }
  Singletons::Set(this);
  registered_ = true;
  GetEngine().DontDestroyOnLoad(Id());
}

void AudioController::Start() {
  if (duplicate_) return;

  // The rotation is a separate queue without null clips, so Update can use its front unchecked.
  // `music` itself keeps its gaps, because an entry's index there also picks the clips of its
  // layers.
  musicPlaylist.clear();
  for (std::size_t i = 0; i < music.size(); ++i) {
    if (music[i]) {
      musicPlaylist.push_back(music[i]);
    } else {
      Log::WarningFormat("[AudioController] Music[{0}] doesn't have any audio clip, skipping...", i);
    }
  }
  if (musicPlaylist.empty()) Log::Warning("[AudioController] There is no music to play, the music stays silent.");
  if (!musicAudioSource) Log::Warning("[AudioController] There is no music audio source, the music stays silent.");

  AssignAudioSources();
  CheckGroups();

  // The switches are read directly because the listeners added below report only later changes.
  musicOn = Settings::Music();
  soundOn = Settings::Sound();
  // Removed again at destruction: the handlers point at this component.
  soundListener_ = Settings::soundChanged.AddListener([this] { EnableSound(Settings::Sound()); });
  musicListener_ = Settings::musicChanged.AddListener([this] { EnableMusic(Settings::Music()); });

  Log::Info("AudioController initialized.");
  // Until this is set, Update sees playMusic as false and starts no piece.
  playMusic = true;
}

void AudioController::AssignAudioSources() {
  for (Sound& sound : sounds) {
    if (!sound.audio) {
      Log::WarningFormat("[AudioController] Sound[{0}] doesn't have any audio clip, skipping...", sound.id);
      continue;
    }
    if (sound.volumeScale == 0.0f) {
      Log::WarningFormat(
          "[AudioController] Volume scale of sound[{0}] is 0, there's no way you will be able to hear it, "
          "skipping...",
          sound.id);
      continue;
    }
    // Each playable record gets a source of its own, so different records can sound at the same
    // time. The child is parented to this entity and so stays with it across scene loads.
    engine::Entity& child = GetEngine().CreateEntity("SoundAudioSource");
    child.GetTransform().SetParent(Id(), false);
    auto& source = child.AddComponent<engine::AudioSource>(
        engine::AudioSourceDef{.clip = nullptr, .volume = 1.0f, .mute = false, .loop = false, .playOnAwake = false});
    sound.SetAudioSource(&source);
  }
  Log::Info("[AudioController] Audio sources assigned.");
}

// Only the presence of a record is checked here: an id whose record was skipped for lack of a clip
// passes, and playing it is silent.
void AudioController::CheckGroups() {
  for (const SoundsGroup& group : soundGroups) {
    if (group.soundIds.empty())
      Log::WarningFormat("[AudioController] SoundsGroup[{0}] has no sounds, playing it does nothing.", group.id);
    for (int id : group.soundIds)
      if (!IsSoundAvailable(id)) Log::ErrorFormat("SoundsGroup[{0}] has Sound[{1}] that doesn't exist.", group.id, id);
  }
  Log::Info("[AudioController] Sound Groups checked.");
}

// A negative musicLevel_ means not read yet. The first read has to come before a dipped volume is
// written to the source, or the dip would be taken for the normal level and applied twice. Without
// a source the answer is 0 and the field stays unread, so a source assigned later is still picked
// up.
float AudioController::MusicLevel() {
  if (musicLevel_ < 0.0f)
    if (engine::AudioSource* source = musicAudioSource.Get()) musicLevel_ = source->Volume();
  return std::max(musicLevel_, 0.0f);
}

void AudioController::UpdateDuck() {
  bool under = duckHeld_;
  for (int id : duckUnderSounds) under = under || IsSoundPlaying(id);
  const float target = under ? duckLevel : 1.0f;
  // The exact comparison is sound because the easing below clamps to the target and so lands on it
  // exactly.
  if (duck_ == target) return;
  engine::AudioSource* source = musicAudioSource.Get();
  if (source == nullptr) return;
  const float level = MusicLevel();
  // The step is scaled by the depth of the dip, so the full way takes duckSeconds. With duckLevel
  // 0.35, duckSeconds 0.2 and a frame of 0.016 s it is 0.016 × 0.65 / 0.2 = 0.052, and going from
  // 1 to 0.35 takes 13 frames. A duckSeconds of 0 gives a step of 1, which gets there in one
  // frame.
  const float step = duckSeconds > 0.0f ? GetEngine().Clock().unscaledDeltaTime * (1.0f - duckLevel) / duckSeconds : 1.0f;
  duck_ = target < duck_ ? std::max(target, duck_ - step) : std::min(target, duck_ + step);
  source->SetVolume(level * duck_);
}

void AudioController::SetMusicLayerLevels(std::span<const float> levels) {
  bool changed = false;
  if (layerWanted_.size() != musicLayers.size()) {
    layerWanted_.resize(musicLayers.size());
    changed = true;
  }
  for (std::size_t i = 0; i < layerWanted_.size(); ++i) {
    // NaN is sorted out before the clamp, which would let it through; as NaN never equals itself,
    // it would also count as a change on every call. With three layers, levels of {1.5, NaN}
    // become 1, 0 and 0.
    const float wanted = i >= levels.size() || std::isnan(levels[i]) ? 0.0f : std::clamp(levels[i], 0.0f, 1.0f);
    if (wanted == layerWanted_[i]) continue;
    layerWanted_[i] = wanted;
    changed = true;
  }
  if (!changed) return;
  // Only the wanted levels change here. Clearing the flag makes the next UpdateLayers ease towards
  // them.
  layersSettled_ = false;
  layerStamp_ = ++lastStamp_;
}

float AudioController::MusicLayerLevel(std::size_t layer) const {
  return layer < layerLevel_.size() ? layerLevel_[layer] : 0.0f;
}

void AudioController::UpdateLayers() {
  // The layer list is a public field and may change size at any time, so both level arrays are
  // fitted to it before they are indexed. A new stamp is taken only if the wanted levels had to be
  // resized, which tells callers to ask for their levels again.
  if (layerWanted_.size() != musicLayers.size() || layerLevel_.size() != musicLayers.size()) {
    if (layerWanted_.size() != musicLayers.size()) layerStamp_ = ++lastStamp_;
    layerWanted_.resize(musicLayers.size(), 0.0f);
    layerLevel_.resize(musicLayers.size(), 0.0f);
    layersSettled_ = false;
  }
  const float level = MusicLevel() * duck_;
  // Comparing the level as well as the flag lets a volume change or a moving dip reach layers that
  // have finished fading.
  if (layersSettled_ && level == settledLevel_) return;
  // A full fade takes layerFadeSeconds: at 2 s and a frame of 0.016 s the step is 0.008, so silent
  // to full takes 125 frames.
  const float step =
      layerFadeSeconds > 0.0f ? GetEngine().Clock().unscaledDeltaTime / layerFadeSeconds : 1.0f;
  bool settled = true;
  for (std::size_t i = 0; i < musicLayers.size(); ++i) {
    float& now = layerLevel_[i];
    const float wanted = layerWanted_[i];
    now = wanted < now ? std::max(wanted, now - step) : std::min(wanted, now + step);
    settled = settled && now == wanted;
    engine::AudioSource* source = musicLayers[i].source.Get();
    // Written only when it changes: a source's volume reaches the mixer's channel.
    if (source != nullptr && source->Volume() != level * now) source->SetVolume(level * now);
  }
  layersSettled_ = settled;
  settledLevel_ = level;
}

void AudioController::StartPiece(const engine::AudioClipPtr& clip) {
  // The source is used without a null check, so the caller must have made sure it exists, as
  // Update does through `due`.
  engine::AudioSource* bed = musicAudioSource.Get();
  bed->SetClip(clip);
  // The piece's place in the configured list names its layers' clips.
  const auto at = std::find(music.begin(), music.end(), clip);
  const std::size_t piece = static_cast<std::size_t>(at - music.begin());
  std::vector<engine::AudioSource*> together{bed};
  for (const MusicLayer& layer : musicLayers) {
    engine::AudioSource* source = layer.source.Get();
    if (source == nullptr) continue;
    // A layer with nothing for this piece has its clip cleared, so that it can't carry on with the
    // clip of the piece before.
    source->SetClip(piece < layer.clips.size() ? layer.clips[piece] : nullptr);
    if (source->Clip() != nullptr) together.push_back(source);
  }
  engine::AudioSource::PlayTogether(together);
}

bool AudioController::PieceMade(const engine::AudioClipPtr& clip) const {
  if (clip && !clip->IsRendered()) return false;
  const auto at = std::find(music.begin(), music.end(), clip);
  const std::size_t piece = static_cast<std::size_t>(at - music.begin());
  for (const MusicLayer& layer : musicLayers)
    if (piece < layer.clips.size() && layer.clips[piece] && !layer.clips[piece]->IsRendered()) return false;
  return true;
}

bool AudioController::MakeClipsAhead(bool due) {
  if constexpr (engine::ClipPreparer::RunsInBackground()) {
    (void)due;
    return false;
  } else {
    // Made all at once at its first play, a piece's layers held the
    // browser's first frame for half a second; one a frame, each holds one
    // frame for a fraction of that, and never one of a run's.
    const bool waiting = due && !PieceMade(musicPlaylist.front());
    // During a run a clip is made only if the piece that is due still lacks one; outside a run one
    // is made ahead whenever any is left.
    if (!waiting && inRun_) return false;
    // The call stands first so that a clip is made even when no piece is waiting. If it reports
    // that it made none, the result is false and a due piece starts anyway instead of waiting for
    // ever.
    return GetEngine().Audio().MakeOnePreparedClip() && waiting;
  }
}

void AudioController::Update() {
  if (duplicate_) return;
  // The dip moves before the layers, which multiply by it, so the bed and its layers follow the
  // same dip within a frame. Both run ahead of the playlist checks and so keep easing when no
  // piece is due.
  UpdateDuck();
  UpdateLayers();
  if (musicPlaylist.empty()) return;
  engine::AudioSource* source = musicAudioSource.Get();
  const bool due = source != nullptr && !source->IsPlaying() && musicOn && playMusic;
  // MakeClipsAhead must be on the left of the test, as it also has work to do on frames when no
  // piece is due.
  if (MakeClipsAhead(due) || !due) return;
  engine::AudioClipPtr clip = musicPlaylist.front();
  musicPlaylist.pop_front();
  StartPiece(clip);
  Log::Info("[AudioController] Now playing: " + clip->Name());
  // The piece goes to the back as soon as it starts, turning A, B, C into B, C, A. Music that is
  // stopped and allowed again therefore goes on with the next piece, and a list of one repeats
  // itself.
  musicPlaylist.push_back(std::move(clip));
}

void AudioController::OnDestroy() {
  if (duplicate_) return;
  // An id of 0 means no listener was added, as when the component is destroyed before its Start.
  if (soundListener_ != 0) Settings::soundChanged.RemoveListener(soundListener_);
  if (musicListener_ != 0) Settings::musicChanged.RemoveListener(musicListener_);
  soundListener_ = musicListener_ = 0;
  // The registered controller goes only with its engine; leaving the entry
  // would hand a dead component to whoever asks next.
  if (registered_ && Singletons::Has<AudioController>() && Singletons::Get<AudioController>() == this)
    Singletons::Remove(this);
  registered_ = false;
}

// ------------------------------------------------------------------ lookups

Sound* AudioController::FindSound(int soundId) {
  // The result points into `sounds`, so it must not be kept across a change to that list.
  for (Sound& sound : sounds)
    if (sound.id == soundId) return &sound;
  return nullptr;
}

const Sound* AudioController::FindSound(int soundId) const {
  for (const Sound& sound : sounds)
    if (sound.id == soundId) return &sound;
  return nullptr;
}

const SoundsGroup* AudioController::FindGroup(int groupId) const {
  for (const SoundsGroup& group : soundGroups)
    if (group.id == groupId) return &group;
  return nullptr;
}

// ------------------------------------------------------------------ sounds

void AudioController::PlaySound(int soundId) {
  if (!soundOn) return;
  if (const Sound* sound = FindSound(soundId)) sound->Play();
}

void AudioController::PlaySoundPanned(int soundId, float pan) {
  if (!soundOn) return;
  const Sound* sound = FindSound(soundId);
  if (sound == nullptr) return;
  // The place is set before Play so that the sound starts there.
  if (engine::AudioSource* source = sound->AudioSource()) source->SetPanStereo(pan);
  sound->Play();
}

void AudioController::PlaySoundContinuously(int soundId) {
  if (!soundOn) return;
  if (const Sound* sound = FindSound(soundId)) sound->PlayContinuously();
}

void AudioController::PlayRandomSoundFromGroup(int groupId) {
  const SoundsGroup* group = FindGroup(groupId);
  if (group == nullptr || group->soundIds.empty()) return;
  // The upper bound must be exclusive: a group of three ids needs an index from 0 to 2.
  const int index = engine::Random::Range(0, static_cast<int>(group->soundIds.size()));
  PlaySound(group->soundIds[static_cast<std::size_t>(index)]);
}

void AudioController::StopSound(int soundId) {
  if (const Sound* sound = FindSound(soundId)) sound->Stop();
}

void AudioController::StopSoundsGroup(int groupId) {
  const SoundsGroup* group = FindGroup(groupId);
  if (group == nullptr) return;
  // A copy: nothing here changes the groups, but the ids are read while
  // sources are stopped.
  const std::vector<int> ids = group->soundIds;
  for (int id : ids) StopSound(id);
}

void AudioController::MuteSound(bool mute, int soundId) {
  if (const Sound* sound = FindSound(soundId)) sound->Mute(mute);
}

void AudioController::MuteSounds(bool mute, std::span<const int> soundsIds) {
  for (int id : soundsIds) MuteSound(mute, id);
}

void AudioController::MuteSoundsGroup(bool mute, int groupId) {
  const SoundsGroup* group = FindGroup(groupId);
  if (group == nullptr) return;
  const std::vector<int> ids = group->soundIds;
  for (int id : ids) MuteSound(mute, id);
}

bool AudioController::IsSoundAvailable(int soundId) const { return FindSound(soundId) != nullptr; }

bool AudioController::IsSoundPlaying(int id) const {
  const Sound* sound = FindSound(id);
  return sound != nullptr && sound->IsPlaying();
}

// ------------------------------------------------------------------ volumes and switches

void AudioController::SetMusicVolume(float volume) {
  // The level is stored without the dip so that easing back restores it in full. With musicScale
  // 0.5, volume 0.8 and a dip of 0.35, 0.4 is stored and the source gets 0.14.
  musicLevel_ = musicScale * volume;
  if (auto* source = musicAudioSource.Get()) source->SetVolume(musicLevel_ * duck_);
  // The layers take it up in this frame's Update.
}

void AudioController::SetMusicVolume(const engine::Slider& slider) { SetMusicVolume(slider.Value()); }

void AudioController::SetSoundVolume(float volume) {
  for (const Sound& sound : sounds) sound.SetVolume(volume);
}

void AudioController::SetSoundVolume(const engine::Slider& slider) { SetSoundVolume(slider.Value()); }

void AudioController::StopMusicSource() {
  // The layers have sources of their own, so stopping the bed alone would leave them sounding.
  if (auto* source = musicAudioSource.Get()) source->Stop();
  for (const MusicLayer& layer : musicLayers)
    if (auto* source = layer.source.Get()) source->Stop();
}

void AudioController::PlayMusic(bool play) {
  playMusic = play;
  if (!play) StopMusicSource();
}

void AudioController::EnableMusic(bool enable) {
  musicOn = enable;
  if (!enable) StopMusicSource();
}

void AudioController::EnableMusic(const engine::Toggle& toggle) { EnableMusic(toggle.IsOn()); }

void AudioController::EnableSound(bool enable) {
  soundOn = enable;
  if (!enable)
    for (const Sound& sound : sounds) sound.Stop();
}

void AudioController::EnableSound(const engine::Toggle& toggle) { EnableSound(toggle.IsOn()); }

}  // namespace dropshaft
