// A client that opens its own window.
#include "engine/sdl/Window.h"
