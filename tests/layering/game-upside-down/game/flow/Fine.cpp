// The screens read the world below them: allowed.
#include "game/world/BallController.h"
#include "game/identity/SceneIndex.h"
