#include "engine/sdl/Window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <utility>
#include <vector>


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

// At HIGH the background shades from top to bottom: a bar takes the colour
// of the picture's edge it meets, so neither bar shows a seam, and bars
// beside the picture shade along with it. (The picture itself is red here.)
TEST(Window, BarsMeetThePicturesEdgesInTheirColours) {
  SDL_SetMainReady();
  struct Case {
    int windowWidth, windowHeight;
    std::vector<std::pair<int, int>> topBar, bottomBar;  // points in each bar
  };
  const engine::Color top{0.0f, 0.0f, 1.0f, 1.0f}, bottom{0.0f, 1.0f, 0.0f, 1.0f};
  for (const Case& c : {Case{540, 1200, {{270, 5}, {10, 110}}, {{270, 1195}, {530, 1090}}},  // a tall phone
                        Case{1080, 960, {{100, 1}}, {{1000, 958}}}}) {                      // a wide window
    engine::WindowSettings settings;
    settings.logicalWidth = 540;
    settings.logicalHeight = 960;
    settings.windowWidth = c.windowWidth;
    settings.windowHeight = c.windowHeight;
    auto opened = engine::Window::Open(settings);
    ASSERT_TRUE(opened.window) << opened.error;
    engine::Window& window = *opened.window;
    window.SetBarColours(top, bottom);
    window.BeginFrame();
    SDL_SetRenderDrawColor(window.Renderer(), 255, 0, 0, 255);
    SDL_RenderClear(window.Renderer());
    window.Present();
    const auto near = [](Uint32 pixel, Uint32 want) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 3) return false;
      return true;
    };
    for (auto [x, y] : c.topBar) EXPECT_TRUE(near(WindowPixel(window.Handle(), x, y), 0x0000FFu)) << c.windowWidth << ": " << x << ", " << y;
    for (auto [x, y] : c.bottomBar) EXPECT_TRUE(near(WindowPixel(window.Handle(), x, y), 0x00FF00u)) << c.windowWidth << ": " << x << ", " << y;
    EXPECT_EQ(WindowPixel(window.Handle(), c.windowWidth / 2, c.windowHeight / 2), 0xFF0000u) << "the picture in the middle";
    if (c.windowWidth > 540) {
      const Uint32 middle = WindowPixel(window.Handle(), 100, 480);
      EXPECT_TRUE(near(middle, 0x008080u) || near(middle, 0x007F80u) || near(middle, 0x00807Fu))
          << std::hex << middle << ": a bar beside the picture is half way at half height";
    }
    // Events still map through the logical size after a shaded present.
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(window.Renderer(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
  }
}

TEST(Window, AnUnusableSizeIsRefused) {
  engine::WindowSettings settings;
  settings.logicalWidth = 0;
  const auto opened = engine::Window::Open(settings);
  EXPECT_FALSE(opened.window);
  EXPECT_FALSE(opened.error.empty());
}

}  // namespace
