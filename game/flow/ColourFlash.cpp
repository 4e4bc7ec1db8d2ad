/*
 * Each frame a change of the generator's colour index starts the countdown left_, and the image's
 * alpha is worked out from what remains of it.
 */
#include "game/flow/ColourFlash.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/profile/Comfort.h"
#include "game/world/LevelGenerator.h"
#include "toolkit/Singletons.h"

namespace dropshaft {

void ColourFlash::Start() {
  // Taken here so that the opening colour is no change; without a generator the index stays -1 and
  // the first one seen is only recorded.
  if (const LevelGenerator* generator = Velmora::Singletons::Get<LevelGenerator>())
    lastIndex_ = generator->CurrentColorIndex();
  if (engine::UiImage* image = flash.Get()) image->color.a = 0.0f;
}

void ColourFlash::Update() {
  if (const LevelGenerator* generator = Velmora::Singletons::Get<LevelGenerator>()) {
    const int index = generator->CurrentColorIndex();
    if (lastIndex_ >= 0 && index != lastIndex_ && !Comfort::ReducedMotion()) left_ = seconds;
    // Recorded under reduced motion too, so an old change cannot flash later.
    lastIndex_ = index;
  }
  engine::UiImage* image = flash.Get();
  if (image == nullptr) return;
  if (left_ > 0.0f) left_ = std::max(0.0f, left_ - GetEngine().Clock().deltaTime);
  // In quickly, out slowly: the peak comes in the first tenth.
  const float t = seconds > 0.0f ? 1.0f - left_ / seconds : 1.0f;
  // With the peak at 0.22, t = 0.05 and t = 0.55 both give 0.11.
  const float a = left_ <= 0.0f ? 0.0f : t < 0.1f ? peakAlpha * t / 0.1f : peakAlpha * (1.0f - t) / 0.9f;
  if (image->color.a != a) image->color.a = a;
}

}  // namespace dropshaft
