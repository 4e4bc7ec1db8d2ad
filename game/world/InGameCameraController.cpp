#include "game/world/InGameCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/world/BallController.h"
#include "toolkit/Singletons.h"
#include "toolkit/extensions/PrimitiveExts.h"

namespace dropshaft {
namespace {
float SmoothStep(float a, float b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float s = t * t * (3.0f - 2.0f * t);
  return a + (b - a) * s;
}
}  // namespace

void InGameCameraController::Awake() { Velmora::Singletons::Set(this); }

void InGameCameraController::OnDestroy() { Velmora::Singletons::Remove(this); }

void InGameCameraController::FixedUpdate() { distance_ = std::abs(GetEntity().GetTransform().Position().y); }

void InGameCameraController::Update() {
  if (const engine::Camera* cam = engine::Camera::MainOf(GetEngine())) {
    // The camera's own corners: the same floats as the toolkit's, without
    // its shared cache, which nothing here reads.
    const engine::Camera::Corners c = cam->ViewportCorners(0.0f);
    viewport_ = {c.bottomLeft.x, c.bottomLeft.y, c.topRight.x, c.topRight.y};
  }
  // Once at full speed the ramp is no longer evaluated, so gliding back up
  // never slows the scroll again.
  if (currentSpeed_ < maxSpeed) {
    currentSpeed_ = Velmora::PrimitiveExts::Remap(distance_, 0.0f, maxSpeedDistance, startSpeed, maxSpeed, true);
    currentSpeed_ = std::clamp(currentSpeed_, startSpeed, maxSpeed);
  }
  if (const BallController* ball = ball_.Get(GetEngine())) {
    const float dt = GetEngine().Clock().deltaTime;
    engine::Transform& t = GetEntity().GetTransform();
    engine::Vector3 p = t.Position();
    const float from = p.y;
    p.y -= currentSpeed_ * dt;
    if (graceSeconds_ > 0.0f) {
      graceSeconds_ = std::max(0.0f, graceSeconds_ - dt);
      // The view's top stands this far above the camera's own height.
      const float topAbove = viewport_.yMax - from;
      const float lowest = ball->GetEntity().GetTransform().Position().y + graceMargin_ - topAbove;
      // Only ever holds the scroll back; it never moves the view up.
      p.y = std::min(from, std::max(p.y, lowest));
    }
    t.SetPosition(p);
  }
}

void InGameCameraController::GiveGrace(float seconds, float margin) {
  graceSeconds_ = std::max(0.0f, seconds);
  graceMargin_ = margin;
}

void InGameCameraController::GoTo(float y, float duration, std::function<void()> done) {
  StartRoutine(GoToY(y, duration, std::move(done)));
}

engine::Routine InGameCameraController::GoToY(float y, float duration, std::function<void()> done) {
  engine::Transform& t = GetEntity().GetTransform();
  const float fromY = t.Position().y;
  float progress = 0.0f;
  for (;;) {
    engine::Vector3 p = t.Position();
    p.y = SmoothStep(fromY, y, progress);
    t.SetPosition(p);
    co_await engine::NextFrame{};
    progress += GetEngine().Clock().deltaTime / duration;
    if (progress >= 1.0f) {
      if (done) done();
      co_return;
    }
  }
}

}  // namespace dropshaft
