/*
 * Forwards sound requests to the registered AudioController and does nothing without one. The
 * lookup is repeated on each call, so no pointer is held here that could outlive the controller.
 */
#include "game/world/WorldSounds.h"

#include "game/sound/AudioController.h"
#include "toolkit/Singletons.h"

namespace dropshaft {
namespace {
// Has is asked first so that Get never runs with nothing registered.
AudioController* Controller() {
  return Velmora::Singletons::Has<AudioController>() ? Velmora::Singletons::Get<AudioController>() : nullptr;
}
}  // namespace

void WorldSounds::Play(int id) {
  if (AudioController* audio = Controller()) audio->PlaySound(id);
}

void WorldSounds::PlayPanned(int id, float pan) {
  if (AudioController* audio = Controller()) audio->PlaySoundPanned(id, pan);
}

void WorldSounds::PlayRandomFromGroup(int groupId) {
  if (AudioController* audio = Controller()) audio->PlayRandomSoundFromGroup(groupId);
}

bool WorldSounds::IsPlaying(int id) {
  const AudioController* audio = Controller();
  return audio != nullptr && audio->IsSoundPlaying(id);
}

}  // namespace dropshaft
