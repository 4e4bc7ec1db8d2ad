#pragma once

#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace engine {

// What an AudioSource starts with.
struct AudioSourceDef {
  AudioClipPtr clip{};
  float volume = 1.0f;
  bool mute = false;
  bool loop = false;
  // Play the clip whenever the source becomes enabled and active (on
  // creation too, when it already has a clip).
  bool playOnAwake = true;
};

// Plays one clip at a time on the engine's audio system: at most one voice
// (one mixer channel) per source, so playing again restarts the clip.
// Playback is timed on unscaled time, so sounds end while the game is paused.
// A source that is disabled, deactivated or destroyed stops. Main thread only.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(AudioSourceDef def);
  ~AudioSource() override;

  const AudioClipPtr& Clip() const { return clip_; }
  // A different clip stops what is playing.
  void SetClip(AudioClipPtr clip);
  float Volume() const { return volume_; }
  // Clamped to [0, 1]; applies at once to a playing clip. Throws
  // ArgumentOutOfRangeError ("volume") for NaN.
  void SetVolume(float volume);
  bool Mute() const { return mute_; }
  // A muted source keeps playing (and keeps time) without being heard.
  void SetMute(bool mute);
  // Where the source sounds between the speakers: -1 left, 0 centre, +1
  // right; clamped, applies at once to a playing clip and to every later Play.
  float PanStereo() const { return pan_; }
  void SetPanStereo(float pan);
  bool Loop() const { return loop_; }
  // Read when Play starts the clip: a change reaches the next Play.
  void SetLoop(bool loop) { loop_ = loop; }
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }

  // Starts the clip from its beginning, restarting it when it plays or is
  // paused. Without a clip nothing plays; on a disabled or inactive source
  // nothing plays and a warning is logged.
  void Play();
  // Plays each source's clip as Play does, every one from the same output
  // sample, so clips of one length stay in step (the layers of a piece of
  // music). Sources without a clip are passed over; a disabled or inactive
  // one is passed over with Play's warning. When the device cannot start
  // them all, none plays.
  static void PlayTogether(std::span<AudioSource* const> sources);
  // Stops and rewinds; nothing when not playing.
  void Stop();
  // Holds the position; IsPlaying is false until UnPause.
  void Pause();
  void UnPause();
  // The clip is sounding: started, not paused, stopped or at its end.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Seconds into the clip (into the current pass when looping); 0 when stopped.
  float Time() const;
  // The voice this source started last (none when stopped, and once
  // IsPlaying has found it over); lets tools and tests look at what the
  // device does with it.
  VoiceId Voice() const { return voice_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioClipPtr clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool loop_ = false;
  bool playOnAwake_ = true;
  float pan_ = 0.0f;
  // Mutable: IsPlaying forgets a voice the system no longer has, which
  // never comes back, so a finished sound asked about every frame costs a
  // comparison. Every query answers the same for it as for none.
  mutable VoiceId voice_;
};

}  // namespace engine
