#pragma once
#include "engine/base/Vector2.h"
