#pragma once

#include "engine/base/Vector2.h"

namespace engine {

class Collider2D;
class Entity;
class Rigidbody2D;

// A contact that began during the last physics step, as one of the two
// entities sees it. Valid only during the OnCollisionEnter2D call.
struct Collision2D {
  Collider2D* collider = nullptr;      // the other collider
  Collider2D* otherCollider = nullptr; // this entity's collider
  Entity* entity = nullptr;            // the other entity
  Rigidbody2D* rigidbody = nullptr;    // the other body, if it has one
  // The other body's velocity minus this body's, read when the contact began,
  // before the solver changed either: a ball falling onto a platform sees a
  // large positive y.
  Vector2 relativeVelocity;
};

}  // namespace engine
