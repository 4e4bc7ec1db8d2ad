// A toolkit file that reaches past engine/base.
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
