#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

// Synthetic events on SDL's queue, as the operating system would push them.
namespace testing_support {

inline void PushSdlEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// The left mouse button pressed or released at window point (x, y).
inline void PushMouseButton(bool down, int x, int y, Uint32 windowId = 0, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  e.button.windowID = windowId;
  e.button.which = which;
  PushSdlEvent(e);
}

}  // namespace testing_support
