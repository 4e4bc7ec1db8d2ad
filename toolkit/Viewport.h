#pragma once

#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"

namespace engine {
class Camera;
}

namespace Velmora {

// Where a camera's view lies in the world. Every computing call converts one
// or two viewport points through the camera and remembers its answer in the
// matching cached property; the cache is shared by all cameras and scenes
// and holds zero until the first call. Main thread only.
class Viewport {
 public:
  // The view's world width and height.
  static engine::Vector2 GetViewportSize(const engine::Camera& camera);
  static float GetLeftEdgeX(const engine::Camera& camera, float z = 0.0f);
  static float GetRightEdgeX(const engine::Camera& camera, float z = 0.0f);
  static float GetTopEdgeY(const engine::Camera& camera, float z = 0.0f);
  static float GetBottomEdgeY(const engine::Camera& camera, float z = 0.0f);
  static engine::Vector3 GetBottomLeftCorner(const engine::Camera& camera, float z = 0.0f);
  static engine::Vector3 GetTopRightCorner(const engine::Camera& camera, float z = 0.0f);
  // Both corners at once, as GetBottomLeftCorner and GetTopRightCorner give
  // them (and kept as they keep them), for a caller that asks every frame.
  static void GetCorners(const engine::Camera& camera, float z, engine::Vector3& bottomLeft,
                         engine::Vector3& topRight);
  // The top and bottom edges at once, as GetTopEdgeY and GetBottomEdgeY give
  // them (and kept as they keep them), for a caller that asks every frame
  // and needs no width.
  static void GetEdgesY(const engine::Camera& camera, float& top, float& bottom);

  // The last answer of each kind, for whichever camera computed it.
  static engine::Vector2 ViewportSize() { return viewportSize_; }
  static float LeftEdgeX() { return leftEdgeX_; }
  static float RightEdgeX() { return rightEdgeX_; }
  static float TopEdgeY() { return topEdgeY_; }
  static float BottomEdgeY() { return bottomEdgeY_; }
  static engine::Vector3 BottomLeftCorner() { return bottomLeftCorner_; }
  static engine::Vector3 TopRightCorner() { return topRightCorner_; }

  // Back to the state before any call (tests, and a fresh process).
  static void ResetCache();

 private:
  static inline engine::Vector2 viewportSize_{};
  static inline float leftEdgeX_ = 0.0f;
  static inline float rightEdgeX_ = 0.0f;
  static inline float topEdgeY_ = 0.0f;
  static inline float bottomEdgeY_ = 0.0f;
  static inline engine::Vector3 bottomLeftCorner_{};
  static inline engine::Vector3 topRightCorner_{};
};

}  // namespace Velmora
