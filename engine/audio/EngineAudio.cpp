#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

// Made on first use, silent until the application opens the sound card, so
// engines that never play a sound (most tests) never touch SDL audio.
AudioSystem& Engine::Audio() {
  if (!audio_) audio_ = std::make_shared<AudioSystem>([this] { return clock_.unscaledTime; });
  return *audio_;
}

}  // namespace engine
