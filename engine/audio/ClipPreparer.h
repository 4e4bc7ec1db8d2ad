#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Makes the samples of deferred clips on a thread of its own, in the order
// given, so that a clip is usually ready before it is first played and the
// main thread never waits a whole rendering for it (a clip played before
// its turn is made by the first reader, and the other waits). Not the job
// worker: the level generator's jobs must not queue behind the music.
// Where there are no threads (a browser build without them) it keeps the
// list, and MakeNext makes one clip a call on the caller's thread, for a
// moment when a pause is least felt; a clip played before its turn is made
// then. Destroying it waits for the clip being made, then stops.
class ClipPreparer {
 public:
  // Whether clips handed to a preparer are made on a thread of their own.
  static constexpr bool RunsInBackground() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    return true;
#else
    return false;
#endif
  }

  explicit ClipPreparer(std::vector<AudioClipPtr> clips, bool background = RunsInBackground());
  ~ClipPreparer();
  ClipPreparer(const ClipPreparer&) = delete;
  ClipPreparer& operator=(const ClipPreparer&) = delete;

  // Without a thread: makes the next clip of the list not yet made, and
  // says whether one was made (false once the list is done, and always
  // with a thread, which makes them itself).
  bool MakeNext();

 private:
  std::atomic<bool> stop_{false};
  std::vector<AudioClipPtr> clips_;
  std::size_t next_ = 0;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace engine
