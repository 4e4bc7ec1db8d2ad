#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Dynamic: return b2_dynamicBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: break;
  }
  return b2_staticBody;
}
}  // namespace

b2Body* Rigidbody2D::EnsureBody() {
  if (body_ != nullptr) return body_;
  PhysicsWorld& physics = GetEngine().Physics();
  const Vector3 p = GetEntity().GetTransform().Position();
  b2BodyDef bd;
  bd.type = ToB2(def_.type);
  bd.position.Set(p.x, p.y);
  bd.gravityScale = def_.gravityScale;
  bd.linearDamping = def_.linearDamping;
  bd.fixedRotation = def_.fixedRotation;
  bd.bullet = def_.bullet;
  body_ = physics.World().CreateBody(&bd);
  physics.Track(body_, Id());
  return body_;
}

void Rigidbody2D::Awake() { EnsureBody(); }

void Rigidbody2D::OnEnable() {
  if (body_ != nullptr) body_->SetEnabled(true);
}

void Rigidbody2D::OnDisable() {
  if (body_ != nullptr) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
  if (body_ == nullptr) return;
  PhysicsWorld& physics = GetEngine().Physics();
  physics.Untrack(body_);
  // Fixtures of this entity's colliders go with the body; the colliders'
  // own OnDestroy sees a null body and does nothing more.
  physics.World().DestroyBody(body_);
  body_ = nullptr;
}

Vector2 Rigidbody2D::Velocity() const {
  if (body_ == nullptr) return {};
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (body_ == nullptr) return;
  // Box2D wakes a body only for a non-zero velocity; a body that code sets
  // (even to rest) must simulate from here on, like one it moves.
  body_->SetLinearVelocity({v.x, v.y});
  body_->SetAwake(true);
}

Vector2 Rigidbody2D::Position() const {
  if (body_ == nullptr) return GetEntity().GetTransform().Position().XY();
  const b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vector2 p) {
  if (body_ != nullptr) {
    body_->SetTransform({p.x, p.y}, body_->GetAngle());
    body_->SetAwake(true);  // a sleeping body moved by code would hang where it was put
  }
  Transform& t = GetEntity().GetTransform();
  t.SetPosition({p.x, p.y, t.Position().z});
}

float Rigidbody2D::GravityScale() const { return body_ != nullptr ? body_->GetGravityScale() : def_.gravityScale; }

void Rigidbody2D::SetGravityScale(float scale) {
  def_.gravityScale = scale;
  if (body_ != nullptr) body_->SetGravityScale(scale);
}

float Rigidbody2D::Mass() const { return body_ != nullptr ? body_->GetMass() : def_.mass; }

void Rigidbody2D::SetMass(float mass) {
  def_.mass = mass;
  ApplyMass();
}

void Rigidbody2D::ApplyMass() {
  if (body_ == nullptr || def_.mass <= 0.0f || body_->GetType() != b2_dynamicBody) return;
  b2MassData md;
  body_->GetMassData(&md);
  const float current = md.mass > 0.0f ? md.mass : 1.0f;
  md.I = md.I * def_.mass / current;
  md.mass = def_.mass;
  body_->SetMassData(&md);
}

}  // namespace engine
