#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/InputState.h"

namespace engine {

// What an input backend wrote into the input state in one poll, on a fixed
// grid: the keys, the "Horizontal" axis, the pointer, the touches and the
// gravity sensor's reading. The gravity sensor's enabled flag and interval
// belong to the game and are not part of a frame.
//
// Analogue values are whole numbers of a decimal step (1/1000 for the axis,
// 1/100 pixel for positions, 1/10000 g for gravity), so that a frame can be
// kept as integers, compared exactly and written to the state again bit for
// bit. The steps are decimal so that values people write in decimals land
// where they are written: a tilt of 0.3 g reads as the float 0.3f, a touch
// at 539.9 px as 539.9f (left of a centre line at 540), never a neighbour on
// a binary grid. A game that must repeat a run reads its input through such
// frames only (see TapeInput); the steps are far finer than a player can feel.
struct InputFrame {
  static constexpr int AxisScale = 1000;       // axis units per 1
  static constexpr int PositionScale = 100;    // position units per pixel
  static constexpr int GravityScale = 10000;   // gravity units per g
  // A frame keeps this many touches; fingers beyond them are dropped.
  static constexpr std::size_t MaxTouches = 10;

  struct TouchPoint {
    std::int32_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    std::int32_t x = 0;  // in 1/PositionScale pixels, y up
    std::int32_t y = 0;
    bool operator==(const TouchPoint&) const = default;
  };

  std::uint32_t keysDown = 0;  // bit k: Key(k) went down this frame
  std::uint32_t keysHeld = 0;
  std::int32_t axis = 0;       // in 1/AxisScale, -AxisScale..AxisScale
  bool pointerDown = false;
  bool pointerUp = false;
  bool pointerHeld = false;
  std::int32_t pointerX = 0;   // in 1/PositionScale pixels, y up
  std::int32_t pointerY = 0;
  std::vector<TouchPoint> touches;
  bool gravityPresent = false;
  std::int32_t gravityX = 0;   // in 1/GravityScale g
  std::int32_t gravityY = -GravityScale;
  std::int32_t gravityZ = 0;

  // The state's backend-written part, rounded to the grid.
  static InputFrame Capture(const InputState& state);
  // Capture, for a caller that captures every frame (a recording): an
  // analogue value that is the same float as at the last capture keeps its
  // grid value, which is the same answer without rounding it again (the
  // rounding was most of a capture, and most values hold still).
  class Capturer {
   public:
    InputFrame operator()(const InputState& state);

   private:
    struct Kept {
      std::uint32_t bits = 0;
      std::int32_t units = 0;
      bool known = false;
    };
    std::int32_t OnGrid(Kept& kept, float value, int scale);
    std::array<Kept, 6> kept_{};  // the axis, the pointer's x and y, the gravity's x, y and z
  };
  // Writes the frame over the state's backend-written part; what the game
  // owns (the gravity sensor's enabled flag and interval) stays.
  void ApplyTo(InputState& state) const;

  bool operator==(const InputFrame&) const = default;
};

}  // namespace engine
