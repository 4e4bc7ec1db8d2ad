#pragma once

namespace dropshaft {

// How the world's components reach the sound controller: looked up in
// Velmora::Singletons on every call, and silently absent when no controller
// is registered (a world built without sound, such as a test scene), so no
// "could not find" line is written for it. Main thread only.
class WorldSounds {
 public:
  WorldSounds() = delete;

  static void Play(int id);
  // Placed between the speakers: -1 left, 0 centre, +1 right.
  static void PlayPanned(int id, float pan);
  static void PlayRandomFromGroup(int groupId);
  // False when there is no sound controller.
  static bool IsPlaying(int id);
};

}  // namespace dropshaft
