#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/base/Vector2.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class Rigidbody2D;

// Base of the 2D colliders. On an entity with a Rigidbody2D the shape is
// part of that body; otherwise the collider has a static body of its own
// that follows the entity's transform (walls that ride on the camera).
// Shapes are in world units and do not scale with the transform.
class Collider2D : public Component {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // A trigger reports entries (OnTriggerEnter2D) and never pushes back.
  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  const PhysicsMaterial2D& Material() const { return material_; }
  void SetMaterial(PhysicsMaterial2D material);
  Vector2 Offset() const { return offset_; }
  void SetOffset(Vector2 offset);

  // The Rigidbody2D on the same entity, if any.
  Rigidbody2D* AttachedRigidbody() const;
  b2Body* Body() const { return body_; }
  // Whether a world point lies inside the shape.
  bool OverlapPoint(Vector2 worldPoint) const;
  // The static body of a collider without Rigidbody2D (synced by the world), or null.
  b2Body* OwnBody() const { return ownBody_ ? body_ : nullptr; }

 protected:
  // Fills the shape(s) in body-local coordinates.
  virtual void BuildShapes(std::vector<std::unique_ptr<b2Shape>>& out) const = 0;
  // Rebuilds the fixtures after a shape parameter changed.
  void Rebuild();

 private:
  void CreateFixtures();
  void DestroyFixtures();

  bool isTrigger_ = false;
  PhysicsMaterial2D material_;
  Vector2 offset_;
  b2Body* body_ = nullptr;
  bool ownBody_ = false;
  std::vector<b2Fixture*> fixtures_;
};

// An axis-aligned box.
class BoxCollider2D : public Collider2D {
 public:
  explicit BoxCollider2D(Vector2 size = {1.0f, 1.0f}) : size_(size) {}
  Vector2 Size() const { return size_; }
  // Resizes the Box2D shape at once.
  void SetSize(Vector2 size);

 protected:
  void BuildShapes(std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  Vector2 size_;
};

class CircleCollider2D : public Collider2D {
 public:
  explicit CircleCollider2D(float radius = 0.5f) : radius_(radius) {}
  float Radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  void BuildShapes(std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  float radius_;
};

// A polyline of two or more points, two-sided, in the entity's local coordinates.
class EdgeCollider2D : public Collider2D {
 public:
  const std::vector<Vector2>& Points() const { return points_; }
  void SetPoints(std::vector<Vector2> points);

 protected:
  void BuildShapes(std::vector<std::unique_ptr<b2Shape>>& out) const override;

 private:
  std::vector<Vector2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace engine
