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
// Where there are no threads (a browser build without them) it does
// nothing and clips are made when first read. Destroying it waits for the
// clip being made, then stops.
class ClipPreparer {
 public:
  explicit ClipPreparer(std::vector<AudioClipPtr> clips);
  ~ClipPreparer();
  ClipPreparer(const ClipPreparer&) = delete;
  ClipPreparer& operator=(const ClipPreparer&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<AudioClipPtr> clips_;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace engine
