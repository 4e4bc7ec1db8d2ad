#include "engine/audio/ClipPreparer.h"

namespace engine {

ClipPreparer::ClipPreparer(std::vector<AudioClipPtr> clips) : clips_(std::move(clips)) {
  if constexpr (RunsInBackground()) {
    thread_ = std::thread([this] {
      for (const AudioClipPtr& clip : clips_) {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (clip) clip->Render();
      }
    });
  }
}

ClipPreparer::~ClipPreparer() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

}  // namespace engine
