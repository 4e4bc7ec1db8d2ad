// The ball reaching up into the screens it scores on.
#include "game/flow/InGameUIController.h"
