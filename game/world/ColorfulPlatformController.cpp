/*
 * Cycles a sprite through palette colours by alternating a hold and a fade. HoldThenFade picks a
 * different colour and schedules StartTransition; while transition_ is set, Update blends towards
 * that colour, and on arrival it takes it as current and calls HoldThenFade again. With no other
 * colour to pick, the cycle stops.
 */
#include "game/world/ColorfulPlatformController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "toolkit/extensions/CollectionExts.h"

namespace dropshaft {

void ColorfulPlatformController::Start() {
  const auto* sprite = GetEntity().GetComponent<engine::SpriteRenderer>();
  if (sprite == nullptr) {
    engine::Log::Error("ColorfulPlatformController needs a SpriteRenderer on its entity.");
    return;
  }
  currentColor_ = sprite->GetColor();
  HoldThenFade();
}

void ColorfulPlatformController::HoldThenFade() {
  if (!ChooseNextColor()) {
    engine::Log::Warning("ColorfulPlatformController has no other palette colour to fade to; it keeps its colour.");
    return;
  }
  Invoke([this] { StartTransition(); }, kHoldSeconds);
}

bool ColorfulPlatformController::ChooseNextColor() {
  // Without a different colour the random pick below would never end.
  if (std::none_of(colors.begin(), colors.end(), [&](const engine::Color& c) { return c != currentColor_; })) {
    nextColor_ = currentColor_;
    return false;
  }
  do {
    nextColor_ = Velmora::CollectionExts::RandomElement(colors);
  } while (nextColor_ == currentColor_);
  return true;
}

void ColorfulPlatformController::Update() {
  if (!transition_) return;
  auto* sprite = GetEntity().GetComponent<engine::SpriteRenderer>();
  if (sprite == nullptr) return;
  // t_ runs from 0 to 1, so a fade lasts about 1 / speedMultiplier seconds.
  t_ += speedMultiplier * GetEngine().Clock().deltaTime;
  sprite->SetColor(engine::Color::Lerp(currentColor_, nextColor_, t_));
  if (t_ >= 1.0f) {
    // Reset before the next hold, or the next fade would begin already finished.
    t_ = 0.0f;
    currentColor_ = nextColor_;
    transition_ = false;
    HoldThenFade();
  }
}

}  // namespace dropshaft
