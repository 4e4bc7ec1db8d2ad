// The replay format reaching up into the world.
#include "game/replay/Replay.h"
#include "game/world/BallController.h"
