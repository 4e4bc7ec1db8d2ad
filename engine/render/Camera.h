#pragma once

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"

namespace engine {

// An orthographic camera. The view is centred on the entity's position;
// orthographicSize is half its height in world units, and the width follows
// the screen's aspect.
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;
  Color backgroundColor{0.08f, 0.08f, 0.12f, 1.0f};
  // At the High quality level the background fades from backgroundColor at
  // the top of the view towards this colour at the bottom, as far as its
  // alpha says (0, the default: a flat background at every level).
  Color backgroundBottomColor{0.0f, 0.0f, 0.0f, 0.0f};

  // Width over height of the screen the camera draws to.
  float Aspect() const;
  // Viewport point (0,0 bottom left, 1,1 top right; z the distance in front
  // of the camera) to a world point.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  // The view's bottom left (0,0) and top right (1,1) corners at distance z
  // in the world: the same points as two ViewportToWorldPoint calls, with
  // the camera's position and aspect read once (asked every frame).
  struct Corners {
    Vector3 bottomLeft;
    Vector3 topRight;
  };
  Corners ViewportCorners(float z) const;
  // Screen pixels (origin bottom left, y up) to a world point at depth 0.
  Vector2 ScreenToWorldPoint(Vector2 pixels) const;
  // A world point to screen pixels (origin bottom left, y up).
  Vector2 WorldToScreenPoint(Vector3 world) const;
  // Screen pixels per world unit.
  float PixelsPerUnit() const;

  // The first active camera tagged "MainCamera", else the first active camera.
  static Camera* Main();
  // The main camera of `engine`: the same rule, for code that holds its engine.
  static Camera* MainOf(const Engine& engine);
};

}  // namespace engine
