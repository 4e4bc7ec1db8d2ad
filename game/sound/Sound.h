#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace dropshaft {

// One record of the sound table: an id, a clip and a volume scale, and the
// audio source the controller made for it at start (none before that, and
// none for a record it skipped). A value type: the table holds records by
// value and writes an updated record back at its index.
//
// Every operation acts on the record's own source; on a record without a
// source (or whose source has gone) each does nothing, and IsPlaying is
// false.
struct Sound {
  int id = 0;
  engine::AudioClipPtr audio{};
  float volumeScale = 1.0f;  // 0 to 1
  // Set by the controller at Start; scenes leave it empty.
  engine::Ref<engine::AudioSource> audioSource{};

  // The record's source, or null (none yet, skipped, or gone).
  engine::AudioSource* AudioSource() const { return audioSource.Get(); }
  void SetAudioSource(engine::AudioSource* source) { audioSource = source; }

  // Source volume = volumeScale × volume.
  void SetVolume(float volume) const;
  // Sets the clip and starts it from the beginning (restarting it when it
  // plays). The loop flag is left as it is.
  void Play() const;
  // Sets the clip, turns looping on and starts it.
  void PlayContinuously() const;
  // Stops the source and turns looping off.
  void Stop() const;
  void Mute(bool mute) const;
  bool IsPlaying() const;
};

}  // namespace dropshaft
