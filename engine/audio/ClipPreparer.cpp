/*
 * Works through one list of clips either on a thread started by the constructor or one clip per
 * MakeNext call, never both.
 */
#include "engine/audio/ClipPreparer.h"

namespace engine {

ClipPreparer::ClipPreparer(std::vector<AudioClipPtr> clips, bool background) : clips_(std::move(clips)) {
  if (background) {
    thread_ = std::thread([this] {
      for (const AudioClipPtr& clip : clips_) {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (clip) clip->Render();
      }
    });
  }
}

bool ClipPreparer::MakeNext() {
  // The thread stays joinable until the destructor joins it, even with its list done, so next_
  // moves only without a thread.
  if (thread_.joinable()) return false;
  while (next_ < clips_.size()) {
    const AudioClipPtr& clip = clips_[next_++];
    if (clip && !clip->IsRendered()) {
      clip->Render();
      return true;
    }
  }
  return false;
}

ClipPreparer::~ClipPreparer() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

}  // namespace engine
