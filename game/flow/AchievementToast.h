#pragma once

#include <deque>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace dropshaft {

// A toast for every achievement the player unlocks while playing: the game
// service tells of each first unlock (GameServices::SetUnlockListener), and
// the card slides in under the HUD with the achievement's name, stands a
// moment and fades; several wait their turn. It runs on real time, so a
// paused game still shows it to the end. Only a picture: it changes no play.
class AchievementToast : public engine::Component {
 public:
  // ---- scene values ----
  engine::Ref<engine::CanvasGroup> card;
  engine::Ref<engine::Text> nameText;
  float fadeSeconds = 0.25f;
  float standSeconds = 2.4f;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Shows `name` after those already waiting (the service's listener calls it).
  void Enqueue(std::string name) { waiting_.push_back(std::move(name)); }
  // The name being shown, empty when none.
  const std::string& Showing() const { return showing_; }

 private:
  std::deque<std::string> waiting_;
  std::string showing_;
  float shownFor_ = 0.0f;
  bool listening_ = false;
};

}  // namespace dropshaft
