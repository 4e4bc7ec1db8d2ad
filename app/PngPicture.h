#pragma once

#include <optional>
#include <string>

#include "engine/base/Image.h"

namespace dropshaft {

// A PNG file's pixels (an avatar from the server), or nothing when the bytes
// are not a PNG that can be read, or it is larger than 512 x 512.
std::optional<engine::Image> DecodePngPicture(const std::string& png);

}  // namespace dropshaft
