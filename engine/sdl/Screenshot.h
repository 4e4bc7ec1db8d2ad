#pragma once

#include <optional>
#include <string>

struct SDL_Renderer;

namespace engine {

// Saves what `renderer` has drawn as a PNG at `path`, read in output pixels,
// through AtomicFile::WriteExport: written whole or not at all, and only
// over a regular file (a device, a pipe or a folder at `path` is refused).
// Returns an error message, or nullopt on success. Call it after the frame
// has been drawn and before it is presented.
std::optional<std::string> SaveScreenshot(SDL_Renderer* renderer, const std::string& path);

}  // namespace engine
