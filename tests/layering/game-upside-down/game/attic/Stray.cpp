// A folder the floors do not know.
#include "game/world/BallController.h"
