/*
 * Turns the view's opposite corners, viewport points (0, 0) and (1, 1), into world positions,
 * edges and sizes. Each call computes afresh from the camera it is given and then overwrites the
 * matching static field, so the cache serves the plain accessors and never shortens a computing
 * call.
 */
#include "toolkit/Viewport.h"

#include "engine/core/Entity.h"
#include "engine/render/Camera.h"

namespace Velmora {

// Subtracts the bottom-left corner from the top-right one, both converted with a z of 0.
engine::Vector2 Viewport::GetViewportSize(const engine::Camera& camera) {
  const engine::Vector3 a = camera.ViewportToWorldPoint({0.0f, 0.0f, 0.0f});
  const engine::Vector3 b = camera.ViewportToWorldPoint({1.0f, 1.0f, 0.0f});
  viewportSize_ = {b.x - a.x, b.y - a.y};
  return viewportSize_;
}

float Viewport::GetLeftEdgeX(const engine::Camera& camera, float z) {
  leftEdgeX_ = camera.ViewportToWorldPoint({0.0f, 0.0f, z}).x;
  return leftEdgeX_;
}

float Viewport::GetRightEdgeX(const engine::Camera& camera, float z) {
  rightEdgeX_ = camera.ViewportToWorldPoint({1.0f, 1.0f, z}).x;
  return rightEdgeX_;
}

float Viewport::GetTopEdgeY(const engine::Camera& camera, float z) {
  topEdgeY_ = camera.ViewportToWorldPoint({1.0f, 1.0f, z}).y;
  return topEdgeY_;
}

float Viewport::GetBottomEdgeY(const engine::Camera& camera, float z) {
  bottomEdgeY_ = camera.ViewportToWorldPoint({0.0f, 0.0f, z}).y;
  return bottomEdgeY_;
}

engine::Vector3 Viewport::GetBottomLeftCorner(const engine::Camera& camera, float z) {
  bottomLeftCorner_ = camera.ViewportToWorldPoint({0.0f, 0.0f, z});
  return bottomLeftCorner_;
}

engine::Vector3 Viewport::GetTopRightCorner(const engine::Camera& camera, float z) {
  topRightCorner_ = camera.ViewportToWorldPoint({1.0f, 1.0f, z});
  return topRightCorner_;
}

void Viewport::GetCorners(const engine::Camera& camera, float z, engine::Vector3& bottomLeft,
                          engine::Vector3& topRight) {
  // One camera call gives both corners. Only the corner fields are updated; the cached edges and
  // size keep their earlier values.
  const engine::Camera::Corners corners = camera.ViewportCorners(z);
  bottomLeft = bottomLeftCorner_ = corners.bottomLeft;
  topRight = topRightCorner_ = corners.topRight;
}

void Viewport::GetEdgesY(const engine::Camera& camera, float& top, float& bottom) {
  // The y of the camera's viewport points (1, 1) and (0, 0), worked out as
  // the camera works them out, without the aspect the x needs.
  const float y = camera.GetEntity().GetTransform().Position().y;
  const float halfH = camera.orthographicSize;
  // The factors reduce to plus and minus halfH: with y 3 and orthographicSize 5, top is 8 and
  // bottom is -2. Only the camera's height and size enter, so there is no z to pass.
  top = topEdgeY_ = y + (1.0f - 0.5f) * 2.0f * halfH;
  bottom = bottomEdgeY_ = y + (0.0f - 0.5f) * 2.0f * halfH;
}

void Viewport::ResetCache() {
  // Zero also stands for "not computed yet", so a reader cannot tell it from a real answer of
  // zero.
  viewportSize_ = {};
  leftEdgeX_ = rightEdgeX_ = topEdgeY_ = bottomEdgeY_ = 0.0f;
  bottomLeftCorner_ = topRightCorner_ = {};
}

}  // namespace Velmora
