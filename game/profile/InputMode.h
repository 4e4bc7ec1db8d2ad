#pragma once

#include <cstdint>

namespace dropshaft {

// How the ball is steered. Stored in the preference store as its integer
// value; a stored value outside the list is kept as it is (see Settings).
enum class InputMode : std::int32_t {
  TILT = 0,
  TAP_N_HOLD = 1,
};

}  // namespace dropshaft
