/*
 * The listener only queues names; Update moves them one at a time into showing_, and an empty
 * showing_ is what lets the next one in. A single clock, shownFor_, drives the fade in, the stand
 * and the fade out.
 */
#include "game/flow/AchievementToast.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/clients/Clients.h"

namespace dropshaft {

void AchievementToast::Start() {
  if (engine::CanvasGroup* group = card.Get()) group->alpha = 0.0f;
  if (!Clients::HasGameServices()) return;
  engine::Ref<AchievementToast> self(this);
  Clients::GameServices().SetUnlockListener([self](const std::string&, const std::string& name) {
    if (AchievementToast* toast = self.Get()) toast->Enqueue(name);
  });
  listening_ = true;
}

void AchievementToast::OnDestroy() {
  // Cleared only if Start set it, so a toast that never listened leaves the service's listener
  // alone.
  if (listening_ && Clients::HasGameServices()) Clients::GameServices().SetUnlockListener({});
  listening_ = false;
}

void AchievementToast::Update() {
  if (showing_.empty()) {
    if (waiting_.empty()) return;
    showing_ = std::move(waiting_.front());
    waiting_.pop_front();
    shownFor_ = 0.0f;
    if (engine::Text* text = nameText.Get()) text->text = showing_;
  }
  shownFor_ += GetEngine().Clock().unscaledDeltaTime;
  const float total = fadeSeconds * 2.0f + standSeconds;
  float alpha = 1.0f;
  // With a fade of 0.25 and a stand of 2.4, total is 2.9: alpha is 0.5 at 0.125 s and again at
  // 2.775 s. A zero fade skips the division and stays at 1.
  if (fadeSeconds > 0.0f) alpha = std::clamp(std::min(shownFor_, total - shownFor_) / fadeSeconds, 0.0f, 1.0f);
  if (engine::CanvasGroup* group = card.Get()) {
    group->alpha = alpha;
    // Slides down into place as it comes in.
    group->GetEntity().GetTransform().SetLocalScale({1.0f, 0.85f + 0.15f * alpha, 1.0f});
  }
  if (shownFor_ >= total) showing_.clear();
}

}  // namespace dropshaft
