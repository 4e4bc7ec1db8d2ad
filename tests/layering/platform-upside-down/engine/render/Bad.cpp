// An engine subsystem that draws through the SDL platform itself.
#include "engine/sdl/SdlPainter.h"
