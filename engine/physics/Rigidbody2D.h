#pragma once

#include "engine/core/Component.h"
#include "engine/base/Vector2.h"

class b2Body;

namespace engine {

enum class BodyType { Dynamic, Kinematic, Static };

struct Rigidbody2DDef {
  BodyType type = BodyType::Dynamic;
  float gravityScale = 1.0f;
  // Total mass in kilograms; 0 keeps the mass that the colliders' areas give.
  float mass = 0.0f;
  float linearDamping = 0.0f;
  bool fixedRotation = true;
  // Continuous collision against other dynamic bodies too (fast small balls).
  bool bullet = false;
};

// A rigid body moved by the physics steps. Its colliders are the collider
// components of the same entity. The entity's transform follows the body
// after each step; moving the transform moves the body before the next one.
class Rigidbody2D : public Component {
 public:
  explicit Rigidbody2D(Rigidbody2DDef def = {}) : def_(def) {}

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Vector2 Velocity() const;
  void SetVelocity(Vector2 velocity);
  Vector2 Position() const;
  void SetPosition(Vector2 position);
  float GravityScale() const;
  void SetGravityScale(float scale);
  float Mass() const;
  void SetMass(float mass);
  BodyType Type() const { return def_.type; }

  // Creates the Box2D body if it does not exist yet; colliders call it so that
  // the order of components on the entity does not matter.
  b2Body* EnsureBody();
  b2Body* Body() const { return body_; }
  // Re-applies the configured mass after a collider changed the shapes.
  void ApplyMass();

 private:
  Rigidbody2DDef def_;
  b2Body* body_ = nullptr;
};

}  // namespace engine
