#pragma once

#include <optional>
#include <string>

struct SDL_Renderer;

namespace engine {

// Saves what `renderer` has drawn as a PNG at `path`, read in output pixels.
// Returns an error message, or nullopt on success. Call it after the frame
// has been drawn and before it is presented.
std::optional<std::string> SaveScreenshot(SDL_Renderer* renderer, const std::string& path);

}  // namespace engine
