/*
 * Puts colliders into the Box2D world as fixtures, on the entity's Rigidbody2D body if there is
 * one and otherwise on a static body the collider makes itself. CreateFixtures asks the subclass's
 * BuildShapes for shapes and wraps each in a fixture; DestroyFixtures undoes this on disable and
 * destroy. A non-null body_ marks the collider as built, and ownBody_ decides who frees the body.
 * Geometry setters rebuild everything, while trigger and material changes are written to the live
 * fixtures.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

Rigidbody2D* Collider2D::AttachedRigidbody() const { return GetEntity().GetComponent<Rigidbody2D>(); }

void Collider2D::Awake() { CreateFixtures(); }

// Awake has normally built the fixtures already, so this matters when enabling again after
// OnDisable cleared body_.
void Collider2D::OnEnable() {
  if (body_ == nullptr) CreateFixtures();
}

void Collider2D::OnDisable() { DestroyFixtures(); }

void Collider2D::OnDestroy() { DestroyFixtures(); }

void Collider2D::CreateFixtures() {
  if (body_ != nullptr) return;
  PhysicsWorld& physics = GetEngine().Physics();
  if (Rigidbody2D* rb = AttachedRigidbody()) {
    body_ = rb->EnsureBody();
    ownBody_ = false;
  } else {
    const Vector3 p = GetEntity().GetTransform().Position();
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position.Set(p.x, p.y);
    body_ = physics.World().CreateBody(&bd);
    ownBody_ = true;
    physics.Track(body_, Id());
  }
  std::vector<std::unique_ptr<b2Shape>> shapes;
  BuildShapes(shapes);
  const int layer = GetEntity().Layer();
  for (const auto& shape : shapes) {
    b2FixtureDef fd;
    fd.shape = shape.get();
    fd.density = 1.0f;
    fd.friction = material_.friction;
    fd.restitution = material_.bounciness;
    fd.restitutionThreshold = 0.5f;
    fd.isSensor = isTrigger_;
    fd.filter.categoryBits = physics.CategoryBits(layer);
    fd.filter.maskBits = physics.MaskBits(layer);
    // Leads from a Box2D fixture back to its collider, so the fixture must not outlive this
    // object.
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    fixtures_.push_back(body_->CreateFixture(&fd));
  }
  // Comes after the loop because CreateFixture recomputes the body's mass from the fixture
  // density.
  if (!ownBody_)
    if (Rigidbody2D* rb = AttachedRigidbody()) rb->ApplyMass();
}

void Collider2D::DestroyFixtures() {
  if (body_ == nullptr) return;
  PhysicsWorld& physics = GetEngine().Physics();
  // Destroying a body also destroys its fixtures, so an owned body needs no fixture loop.
  if (ownBody_) {
    physics.Untrack(body_);
    physics.World().DestroyBody(body_);
  } else if (Rigidbody2D* rb = AttachedRigidbody(); rb != nullptr && rb->Body() == body_) {
    // The body may already be gone with its Rigidbody2D; only touch it if not.
    for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
  }
  fixtures_.clear();
  body_ = nullptr;
  ownBody_ = false;
}

// Without a body the setter's new value just stays stored until the next CreateFixtures reads it.
void Collider2D::Rebuild() {
  if (body_ == nullptr) return;
  DestroyFixtures();
  CreateFixtures();
}

void Collider2D::SetIsTrigger(bool trigger) {
  isTrigger_ = trigger;
  for (b2Fixture* f : fixtures_) f->SetSensor(trigger);
}

void Collider2D::SetMaterial(PhysicsMaterial2D material) {
  material_ = material;
  for (b2Fixture* f : fixtures_) {
    f->SetFriction(material.friction);
    f->SetRestitution(material.bounciness);
  }
}

void Collider2D::SetOffset(Vector2 offset) {
  offset_ = offset;
  Rebuild();
}

// False when there are no fixtures, and for edges, which have no interior in Box2D.
bool Collider2D::OverlapPoint(Vector2 p) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint({p.x, p.y})) return true;
  return false;
}

void BoxCollider2D::SetSize(Vector2 size) {
  size_ = size;
  Rebuild();
}

void BoxCollider2D::BuildShapes(std::vector<std::unique_ptr<b2Shape>>& out) const {
  auto box = std::make_unique<b2PolygonShape>();
  // Box2D refuses degenerate boxes; keep a sliver instead of crashing.
  const float hx = std::max(std::abs(size_.x) * 0.5f, 0.005f);
  // SetAsBox takes half extents: a height of 2 gives 1, and a height of 0 gives 0.005.
  const float hy = std::max(std::abs(size_.y) * 0.5f, 0.005f);
  box->SetAsBox(hx, hy, {Offset().x, Offset().y}, 0.0f);
  out.push_back(std::move(box));
}

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius;
  Rebuild();
}

void CircleCollider2D::BuildShapes(std::vector<std::unique_ptr<b2Shape>>& out) const {
  auto circle = std::make_unique<b2CircleShape>();
  circle->m_radius = std::max(radius_, 0.005f);
  circle->m_p.Set(Offset().x, Offset().y);
  out.push_back(std::move(circle));
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
  points_ = std::move(points);
  Rebuild();
}

void EdgeCollider2D::BuildShapes(std::vector<std::unique_ptr<b2Shape>>& out) const {
  // Four points give three edges; zero or one point gives none, and i + 1 avoids unsigned
  // wraparound on an empty list.
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    const Vector2 a = points_[i] + Offset();
    const Vector2 b = points_[i + 1] + Offset();
    if ((b - a).Magnitude() < 0.005f) continue;  // Box2D asserts on zero-length edges
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided({a.x, a.y}, {b.x, b.y});
    out.push_back(std::move(edge));
  }
}

}  // namespace engine
