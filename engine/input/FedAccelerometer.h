#pragma once

#include <optional>

#include "engine/base/Vector3.h"

namespace engine {

// An accelerometer whose readings the platform hands in, where SDL has no
// sensor of its own to read: a browser's device-motion events. Readings are
// in m/s² with SDL's sign convention (the push that holds the device up:
// +y upright, +z lying face up), the same as the Web's
// accelerationIncludingGravity. It counts as present once a reading has
// arrived, so a desktop browser without a sensor never offers tilt.
// Main thread only.
class FedAccelerometer {
 public:
  static void Feed(Vector3 reading);
  static std::optional<Vector3> Latest();
  // Forgets every reading (tests, and a page whose sensor went away).
  static void Reset();
};

}  // namespace engine
