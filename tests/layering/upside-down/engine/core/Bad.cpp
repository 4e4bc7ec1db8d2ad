// A core file that reaches up into a subsystem.
#include "engine/physics/PhysicsWorld.h"
