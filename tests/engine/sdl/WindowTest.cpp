#include "engine/sdl/Window.h"

#include <gtest/gtest.h>

#include <SDL.h>


namespace {

// The tests run on SDL's dummy video driver (SDL_VIDEODRIVER=dummy), which
// draws windows into memory with the software renderer.
Uint32 WindowPixel(SDL_Window* window, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return 0xDEADBEEF;
  Uint32 value = 0;
  SDL_LockSurface(surface);
  const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  SDL_memcpy(&value, row + x * surface->format->BytesPerPixel, sizeof value);
  SDL_UnlockSurface(surface);
  Uint8 r, g, b;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

TEST(Window, TheGamesPictureIsLetterboxedIntoAWiderWindow) {
  SDL_SetMainReady();
  engine::WindowSettings settings;
  settings.logicalWidth = 540;
  settings.logicalHeight = 960;
  settings.windowWidth = 1080;
  settings.windowHeight = 960;
  auto opened = engine::Window::Open(settings);
  ASSERT_TRUE(opened.window) << opened.error;
  engine::Window& window = *opened.window;

  window.BeginFrame();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(window.Renderer(), &w, &h);
  EXPECT_EQ(w, 540) << "the game draws in its own pixels, whatever the window's size";
  EXPECT_EQ(h, 960);
  SDL_SetRenderDrawColor(window.Renderer(), 255, 0, 0, 255);
  SDL_RenderClear(window.Renderer());
  window.Present();

  EXPECT_EQ(WindowPixel(window.Handle(), 540, 480), 0xFF0000u) << "the picture in the middle";
  EXPECT_EQ(WindowPixel(window.Handle(), 300, 10), 0xFF0000u);
  EXPECT_EQ(WindowPixel(window.Handle(), 100, 480), 0x000000u) << "a black bar on the left";
  EXPECT_EQ(WindowPixel(window.Handle(), 1000, 480), 0x000000u) << "and on the right";
}

TEST(Window, AnUnusableSizeIsRefused) {
  engine::WindowSettings settings;
  settings.logicalWidth = 0;
  const auto opened = engine::Window::Open(settings);
  EXPECT_FALSE(opened.window);
  EXPECT_FALSE(opened.error.empty());
}

}  // namespace
