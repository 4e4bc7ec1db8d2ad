#pragma once

namespace engine {

// How a collider bounces and slides. Contacts take the larger bounciness of
// the two colliders and the geometric mean of their friction.
struct PhysicsMaterial2D {
  float bounciness = 0.0f;
  float friction = 0.4f;
};

}  // namespace engine
