#include "game/scenes/SafeAreaFitter.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/RectTransform.h"
#include "game/replay/RunDirector.h"

namespace dropshaft::scenes {

void SafeAreaFitter::Fit() {
  const engine::Canvas* c = canvas.Get();
  if (c == nullptr) return;
  // A run keeps the safe area it began with (and a replay the one it was
  // recorded with); the screen's own is for everything else.
  const RunDirector* director = RunDirector::Current();
  const std::optional<engine::Insets> run = director != nullptr ? director->RunSafeArea() : std::nullopt;
  const engine::Insets insets = run ? *run : GetEngine().SafeArea();
  const float scale = c->ScaleFactor();
  if ((insets == applied_ && scale == appliedScale_) || scale <= 0.0f) return;
  auto* rect = GetEntity().GetComponent<engine::RectTransform>();
  if (rect == nullptr) return;
  applied_ = insets;
  appliedScale_ = scale;
  rect->Stretch(insets.left / scale, insets.bottom / scale, insets.right / scale, insets.top / scale);
  if (engine::Entity* b = band.Get())
    if (auto* bandRect = b->GetComponent<engine::RectTransform>()) bandRect->sizeDelta.y = bandHeight + insets.top / scale;
}

}  // namespace dropshaft::scenes
