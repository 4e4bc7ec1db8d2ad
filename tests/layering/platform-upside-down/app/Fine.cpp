// The program assembles the platform: it may.
#include "engine/sdl/Window.h"
