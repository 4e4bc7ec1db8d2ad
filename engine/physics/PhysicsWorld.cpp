#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"

// Box2D 2.4 times every step and its phases for b2World::GetProfile,
// which nothing here reads, and Debian's library has no switch for it: each
// step asked the clock about a dozen times, a tenth of the step's own
// instructions. Box2D calls its timer through the dynamic linker, so these
// definitions in the program take the place of the library's and its
// profile reads zero. (The browser build links Box2D statically: there the
// library's own timer stays.)
#if !defined(__EMSCRIPTEN__)
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }
#endif

namespace engine {
namespace {
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
Vector2 ToVec(const b2Vec2& v) { return {v.x, v.y}; }
}  // namespace

class PhysicsWorld::Listener final : public b2ContactListener {
 public:
  std::vector<ContactEvent> events;

  // Called inside b2World::Step: only record, never touch the world.
  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (a == nullptr || b == nullptr) return;
    events.push_back({a, b, a->Id(), b->Id(), ToVec(fa->GetBody()->GetLinearVelocity()),
                      ToVec(fb->GetBody()->GetLinearVelocity()), fa->IsSensor() || fb->IsSensor()});
  }
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))), listener_(std::make_unique<Listener>()) {
  world_->SetContactListener(listener_.get());
  masks_.fill(0xFFFF);
}

PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::StartAfresh() {
  if (world_->GetBodyCount() != 0 || !tracked_.empty()) return false;
  const b2Vec2 gravity = world_->GetGravity();
  world_ = std::make_unique<b2World>(gravity);
  world_->SetContactListener(listener_.get());
  listener_->events.clear();
  return true;
}

Vector2 PhysicsWorld::Gravity() const { return ToVec(world_->GetGravity()); }
void PhysicsWorld::SetGravity(Vector2 g) { world_->SetGravity({g.x, g.y}); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  const auto bitA = static_cast<std::uint16_t>(1u << a);
  const auto bitB = static_cast<std::uint16_t>(1u << b);
  if (collide) {
    masks_[a] |= bitB;
    masks_[b] |= bitA;
  } else {
    masks_[a] &= static_cast<std::uint16_t>(~bitB);
    masks_[b] &= static_cast<std::uint16_t>(~bitA);
  }
  RefreshFilters();
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (masks_[a] & (1u << b)) != 0;
}

std::uint16_t PhysicsWorld::CategoryBits(int layer) const {
  return static_cast<std::uint16_t>(1u << std::clamp(layer, 0, kLayerCount - 1));
}
std::uint16_t PhysicsWorld::MaskBits(int layer) const { return masks_[std::clamp(layer, 0, kLayerCount - 1)]; }

void PhysicsWorld::RefreshFilters() {
  for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      Collider2D* c = ColliderOf(f);
      if (c == nullptr) continue;
      b2Filter filter = f->GetFilterData();
      const int layer = c->GetEntity().Layer();
      filter.categoryBits = CategoryBits(layer);
      filter.maskBits = MaskBits(layer);
      f->SetFilterData(filter);
    }
  }
}

void PhysicsWorld::Track(b2Body* body, EntityId entity) {
  const bool staticBody = body->GetType() == b2_staticBody;
  tracked_.push_back({body, entity, 0, staticBody, false, false});
  awake_.push_back(tracked_.size() - 1);
  if (!staticBody) moving_.push_back({body, entity});
}
void PhysicsWorld::Untrack(b2Body* body) {
  std::erase_if(tracked_, [body](const TrackedBody& t) { return t.body == body; });
  std::erase_if(moving_, [body](const MovingBody& m) { return m.body == body; });
  awake_.clear();
  for (std::size_t i = 0; i < tracked_.size(); ++i)
    if (!tracked_[i].asleep) awake_.push_back(i);
}

void PhysicsWorld::Wake(std::size_t index) {
  tracked_[index].asleep = false;
  awake_.insert(std::upper_bound(awake_.begin(), awake_.end(), index), index);
}

void PhysicsWorld::Step(Engine& engine, float dt) {
  // Bodies follow transforms that game code moved (the camera's walls, a
  // re-placed ball) before the step, and dynamic bodies lead after it.
  // A static root copied in before stays where it is until its transform
  // changes (a new parent changes it too, so it is a root still): it sleeps,
  // its transform watched, and only a change reported wakes it.
  engine.TakeWatchedChanges(changed_);
  for (const EntityId id : changed_)
    for (std::size_t i = 0; i < tracked_.size(); ++i)
      if (tracked_[i].entity == id && tracked_[i].asleep) Wake(i);
  // The awake bodies in their order, those that fall asleep leaving the list.
  std::size_t stillAwake = 0;
  for (const std::size_t index : awake_) {
    TrackedBody& tracked = tracked_[index];
    Entity* entity = engine.Find(tracked.entity);
    if (entity != nullptr) {
      Transform& t = entity->GetTransform();
      if (!tracked.synced || tracked.syncedVersion != t.Version()) {
        b2Body* body = tracked.body;
        const Vector3 p = t.Position();
        const b2Vec2 bp = body->GetPosition();
        if (bp.x != p.x || bp.y != p.y) body->SetTransform({p.x, p.y}, 0.0f);
        tracked.synced = tracked.staticBody && t.Parent().IsNone();
        tracked.syncedVersion = t.Version();
      }
      if (tracked.synced) {
        tracked.asleep = true;
        t.Watch();
        continue;
      }
    }
    awake_[stillAwake++] = index;
  }
  awake_.resize(stillAwake);
  world_->Step(dt, 8, 3);
  for (const MovingBody& moving : moving_) {
    Entity* entity = engine.Find(moving.entity);
    if (entity == nullptr) continue;
    Transform& t = entity->GetTransform();
    const b2Vec2 bp = moving.body->GetPosition();
    t.SetPosition({bp.x, bp.y, t.Position().z});
  }
}

const std::vector<PhysicsWorld::ContactEvent>& PhysicsWorld::TakeEvents() {
  // Two lists that trade places, so that a step's contacts allocate nothing
  // once both have grown to what a step brings.
  taken_.clear();
  std::swap(taken_, listener_->events);
  return taken_;
}

Collider2D* PhysicsWorld::OverlapPoint(Vector2 point) const {
  Collider2D* found = nullptr;
  for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (!body->IsEnabled() || !f->TestPoint({point.x, point.y})) continue;
      Collider2D* c = ColliderOf(f);
      // Box2D lists the newest body first; keep the first hit, the newest.
      if (c != nullptr && found == nullptr) found = c;
    }
  }
  return found;
}

}  // namespace engine
