/*
 * Builds four edge colliders around the camera's view once, when the component starts. CreateEdges
 * measures the view, places each edge in world space and then makes it a child of the camera, so
 * the edges follow its scroll without further work here. Without a camera an error is logged and
 * the four references stay empty.
 */
#include "game/world/BoundsController.h"

#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "toolkit/Viewport.h"

namespace dropshaft {

void BoundsController::Start() {
  if (auto* cam = GetEntity().GetComponent<engine::Camera>()) {
    CreateEdges(*cam);
  } else {
    engine::Log::Error("BoundsController needs a camera on its entity.");
  }
}

void BoundsController::CreateEdges(engine::Camera& targetCamera) {
  using Velmora::Viewport;
  engine::Engine& e = GetEngine();
  const engine::Vector2 size = Viewport::GetViewportSize(targetCamera);
  // Points are relative to the edge's own entity and centred on it: a view 6 by 10 gives lines
  // from -3 to 3 across and from -5 to 5 upright.
  const std::vector<engine::Vector2> horizontal{{size.x * -0.5f, 0.0f}, {size.x * 0.5f, 0.0f}};
  const std::vector<engine::Vector2> vertical{{0.0f, size.y * -0.5f}, {0.0f, size.y * 0.5f}};
  const engine::Vector3 camPos = targetCamera.GetEntity().GetTransform().Position();
  const engine::EntityId cameraId = targetCamera.GetEntity().Id();

  auto makeEdge = [&](const char* name, engine::Vector3 at, const std::vector<engine::Vector2>& points, bool killer) {
    engine::Entity& edge = e.CreateEntity(name);
    auto& collider = edge.AddComponent<engine::EdgeCollider2D>();
    edge.GetTransform().SetPosition(at);
    edge.GetTransform().SetParent(cameraId, true);
    if (killer) {
      edge.SetTag("KillerEdge");
      edge.SetLayer(kKillerEdgeLayer);
    }
    collider.SetPoints(points);
    // Only the top and bottom become triggers, which is what reaches BallController's
    // OnTriggerEnter2D; the side walls stay solid.
    if (killer) collider.SetIsTrigger(true);
    return engine::Ref<engine::Entity>(&edge);
  };

  leftEdge_ = makeEdge("LeftEdge", {Viewport::GetLeftEdgeX(targetCamera, 0.0f), camPos.y, 0.0f}, vertical, false);
  rightEdge_ = makeEdge("RightEdge", {Viewport::GetRightEdgeX(targetCamera, 0.0f), camPos.y, 0.0f}, vertical, false);
  topEdge_ = makeEdge("TopEdge", {camPos.x, Viewport::GetTopEdgeY(targetCamera, 0.0f), 0.0f}, horizontal, true);
  bottomEdge_ = makeEdge("BottomEdge", {camPos.x, Viewport::GetBottomEdgeY(targetCamera, 0.0f), 0.0f}, horizontal, true);
}

}  // namespace dropshaft
