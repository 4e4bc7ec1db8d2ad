#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

namespace dropshaft {

// Surrounds its camera's view with four edge colliders that ride on the
// camera: solid walls left and right, and trigger lines ("KillerEdge",
// layer 8) along the top and bottom that end a ball that crosses them.
class BoundsController : public engine::Component {
 public:
  static constexpr int kKillerEdgeLayer = 8;

  void Start() override;

  engine::Ref<engine::Entity> LeftEdge() const { return leftEdge_; }
  engine::Ref<engine::Entity> RightEdge() const { return rightEdge_; }
  engine::Ref<engine::Entity> TopEdge() const { return topEdge_; }
  engine::Ref<engine::Entity> BottomEdge() const { return bottomEdge_; }

 private:
  void CreateEdges(engine::Camera& targetCamera);

  engine::Ref<engine::Entity> leftEdge_;
  engine::Ref<engine::Entity> rightEdge_;
  engine::Ref<engine::Entity> topEdge_;
  engine::Ref<engine::Entity> bottomEdge_;
};

}  // namespace dropshaft
