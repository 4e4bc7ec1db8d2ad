#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "game/world/ViewRect.h"
#include "engine/core/KeptLookup.h"

namespace dropshaft {

class BallController;

// Scrolls the game scene's main camera down the shaft, faster the deeper it
// is, while a ball exists; publishes the world rectangle the camera sees;
// glides to a height on request (the continue brings the view back).
class InGameCameraController : public engine::Component {
 public:
  // Scene tuning; no defaults (startSpeed <= maxSpeed, maxSpeedDistance > 0).
  float startSpeed = 0.0f;
  float maxSpeed = 0.0f;
  float maxSpeedDistance = 1.0f;

  // Depth of the camera, |y|, as of the last physics step.
  float Distance() const { return distance_; }
  // The world rectangle of the main camera, refreshed every frame before the scroll.
  const ViewRect& Viewport() const { return viewport_; }
  float CurrentSpeed() const { return currentSpeed_; }

  // The steering hint's grace: for `seconds` of scaled time while a ball
  // exists, the scroll stops where it would carry the top of the view
  // closer than `margin` to the ball, so a player still learning to steer
  // does not lose the ball off the top. Off unless asked for; EndGrace
  // ends it early (the player has steered).
  void GiveGrace(float seconds, float margin);
  void EndGrace() { graceSeconds_ = 0.0f; }
  float GraceLeft() const { return graceSeconds_; }

  // Eases the camera's y to `y` over `duration` seconds, then calls `done`
  // once. Returns at once.
  void GoTo(float y, float duration, std::function<void()> done);

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  engine::Routine GoToY(float y, float duration, std::function<void()> done);

  float graceSeconds_ = 0.0f;
  float graceMargin_ = 0.0f;
  float currentSpeed_ = 0.0f;
  float distance_ = 0.0f;
  ViewRect viewport_;
  engine::KeptLookup<BallController> ball_;
};

}  // namespace dropshaft
