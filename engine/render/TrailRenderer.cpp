#include "engine/render/TrailRenderer.h"

#include "engine/core/Entity.h"
#include "engine/core/Time.h"

namespace engine {

void TrailRenderer::LateUpdate() {
  now_ = Time::TimeSinceStart();
  const Vector3 p = GetEntity().GetTransform().Position();
  // A paused game (no time passed) adds no point on top of the last one.
  if (points_.empty() || points_.back().time < now_) points_.push_back({{p.x, p.y}, now_});
  while (!points_.empty() && now_ - points_.front().time > def_.time) points_.pop_front();
}

}  // namespace engine
