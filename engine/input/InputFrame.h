#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/InputState.h"

namespace engine {

// What an input backend wrote into the input state in one poll, on a fixed
// grid: the keys, the "Horizontal" axis, the pointer, the touches and the
// gravity sensor's reading. The gravity sensor's enabled flag and interval
// belong to the game and are not part of a frame.
//
// Analogue values are whole multiples of a step (1/256 for the axis, 1/4
// pixel for positions, 1/1024 g for gravity), so that a frame can be kept
// as integers, compared exactly and written to the state again bit for bit.
// A game that must repeat a run reads its input through such frames only
// (see TapeInput); the steps are far finer than a player can feel.
struct InputFrame {
  static constexpr float AxisStep = 1.0f / 256.0f;
  static constexpr float PositionStep = 1.0f / 4.0f;
  static constexpr float GravityStep = 1.0f / 1024.0f;
  // A frame keeps this many touches; fingers beyond them are dropped.
  static constexpr std::size_t MaxTouches = 10;

  struct TouchPoint {
    std::int32_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    std::int32_t x = 0;  // in PositionStep units, y up
    std::int32_t y = 0;
    bool operator==(const TouchPoint&) const = default;
  };

  std::uint32_t keysDown = 0;  // bit k: Key(k) went down this frame
  std::uint32_t keysHeld = 0;
  std::int32_t axis = 0;       // in AxisStep units, -256..256
  bool pointerDown = false;
  bool pointerUp = false;
  bool pointerHeld = false;
  std::int32_t pointerX = 0;   // in PositionStep units, y up
  std::int32_t pointerY = 0;
  std::vector<TouchPoint> touches;
  bool gravityPresent = false;
  std::int32_t gravityX = 0;   // in GravityStep units
  std::int32_t gravityY = -1024;
  std::int32_t gravityZ = 0;

  // The state's backend-written part, rounded to the grid.
  static InputFrame Capture(const InputState& state);
  // Writes the frame over the state's backend-written part; what the game
  // owns (the gravity sensor's enabled flag and interval) stays.
  void ApplyTo(InputState& state) const;

  bool operator==(const InputFrame&) const = default;
};

}  // namespace engine
