/*
 * Hands each call on to the record's audio source, fetched anew every time, so no pointer to it is
 * kept between calls.
 */
#include "game/sound/Sound.h"

namespace dropshaft {

// The product is not stored, so a changed volumeScale takes effect at the next call.
void Sound::SetVolume(float volume) const {
  if (auto* source = AudioSource()) source->SetVolume(volumeScale * volume);
}

void Sound::Play() const {
  if (auto* source = AudioSource()) {
    source->SetClip(audio);
    source->Play();
  }
}

void Sound::PlayContinuously() const {
  if (auto* source = AudioSource()) {
    source->SetClip(audio);
    // The flag outlasts this call: a later Play loops too, until Stop clears it.
    source->SetLoop(true);
    source->Play();
  }
}

void Sound::Stop() const {
  if (auto* source = AudioSource()) {
    source->Stop();
    source->SetLoop(false);
  }
}

void Sound::Mute(bool mute) const {
  if (auto* source = AudioSource()) source->SetMute(mute);
}

bool Sound::IsPlaying() const {
  const auto* source = AudioSource();
  return source != nullptr && source->IsPlaying();
}

}  // namespace dropshaft
