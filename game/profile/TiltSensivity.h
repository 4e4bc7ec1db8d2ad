#pragma once

#include <cstdint>

namespace dropshaft {

// Which of the three tilt gains steering uses. Stored in the preference
// store as its integer value; a stored value outside the list is kept as it
// is (see Settings).
enum class TiltSensivity : std::int32_t {
  LOW = 0,
  MEDIUM = 1,
  HIGH = 2,
};

}  // namespace dropshaft
