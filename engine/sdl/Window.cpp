#include "engine/sdl/Window.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include <fmt/format.h>

#include "engine/base/Log.h"

namespace engine {
namespace {
#if defined(__linux__) && !defined(__ANDROID__)
const char* const NoDisplay = "no display was found (neither $DISPLAY nor $WAYLAND_DISPLAY names one)";
#endif
}  // namespace

Window::OpenResult Window::Open(const WindowSettings& settings) {
  if (settings.logicalWidth <= 0 || settings.logicalHeight <= 0)
    return {nullptr, fmt::format("the window size {}x{} is not usable", settings.logicalWidth, settings.logicalHeight)};
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  const bool driverChosen = chosen != nullptr && *chosen != '\0';
#if defined(__linux__) && !defined(__ANDROID__)
  // Probing for a display that is not there makes the display libraries
  // print their own complaints; without either variable there is none.
  auto set = [](const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!driverChosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) return {nullptr, NoDisplay};
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {nullptr, SDL_GetError()};
  // Without a display SDL falls back to drivers that show nothing; a window
  // nobody can see is only what the caller wants when it named the driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !driverChosen) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return {nullptr, "no usable display was found"};
  }

  // The game is made for a phone held upright.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");

  const int w = settings.windowWidth > 0 ? settings.windowWidth : settings.logicalWidth;
  const int h = settings.windowHeight > 0 ? settings.windowHeight : settings.logicalHeight;
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* window =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (window == nullptr) {
    std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return {nullptr, error};
  }
  // SDL's software renderer shows its picture through the window's own
  // framebuffer, unless SDL decides to copy it through OpenGL, which on a
  // machine whose OpenGL is itself a software rasteriser doubled the cost
  // of presenting. Whoever set the hint keeps their choice.
  auto presentNatively = [] { SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT); };
  if (const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER); wanted != nullptr && SDL_strcasecmp(wanted, "software") == 0)
    presentNatively();
  // Vertical sync stays off: the frame pacer keeps the frame rate.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) {
    presentNatively();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (renderer == nullptr) {
    std::string error = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return {nullptr, error};
  }
  SDL_RenderSetLogicalSize(renderer, settings.logicalWidth, settings.logicalHeight);

  std::unique_ptr<Window> result(new Window(window, renderer, settings.logicalWidth, settings.logicalHeight));
  if (!result->EnsurePicture()) return {nullptr, SDL_GetError()};
  return {std::move(result), {}};
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, int logicalWidth, int logicalHeight)
    : window_(window), renderer_(renderer), logicalWidth_(logicalWidth), logicalHeight_(logicalHeight) {}

Window::~Window() {
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Window::RendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || info.name == nullptr) return "unknown";
  return info.name;
}

bool Window::EnsurePicture() {
  if (picture_ != nullptr) return true;
  // Drawing into a picture of the logical size keeps every painter
  // coordinate in the game's own pixels, whatever size the window has.
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, logicalWidth_,
                               logicalHeight_);
  if (picture_ == nullptr) return false;
  // The picture is scaled into the window: smooth, not blocky. Set on this
  // texture alone; the global hint would also blur every texture made after
  // it, sprites and text included.
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeLinear);
  return true;
}

void Window::BeginFrame() {
  if (!EnsurePicture()) return;
  if (SDL_SetRenderTarget(renderer_, picture_) == 0) return;
  // The picture is gone when the graphics device was reset: make it again.
  SDL_DestroyTexture(picture_);
  picture_ = nullptr;
  if (EnsurePicture() && SDL_SetRenderTarget(renderer_, picture_) != 0)
    Log::Error(fmt::format("The window cannot be drawn into: {}", SDL_GetError()));
}

void Window::Present() {
  SDL_SetRenderTarget(renderer_, nullptr);
  const auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  SDL_SetRenderDrawColor(renderer_, channel(barTop_.r), channel(barTop_.g), channel(barTop_.b), 255);
  SDL_RenderClear(renderer_);  // the letterbox bars, all of one colour unless shaded
  const bool shaded = channel(barTop_.r) != channel(barBottom_.r) || channel(barTop_.g) != channel(barBottom_.g) ||
                      channel(barTop_.b) != channel(barBottom_.b);
  if (!shaded) {
    if (picture_ != nullptr) SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return;
  }
  // Shaded bars are drawn in the output's own pixels, around the picture's
  // place as the logical size letterboxes it (SDL's own rule), and the
  // logical size is set again before any event is mapped through it.
  int outputW = 0, outputH = 0;
  SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
  SDL_Rect place{0, 0, outputW, outputH};
  const float wanted = static_cast<float>(logicalWidth_) / static_cast<float>(logicalHeight_);
  if (wanted > static_cast<float>(outputW) / static_cast<float>(outputH)) {
    const float scale = static_cast<float>(outputW) / static_cast<float>(logicalWidth_);
    place.h = static_cast<int>(std::floor(static_cast<float>(logicalHeight_) * scale));
    place.y = (outputH - place.h) / 2;
  } else {
    const float scale = static_cast<float>(outputH) / static_cast<float>(logicalHeight_);
    place.w = static_cast<int>(std::floor(static_cast<float>(logicalWidth_) * scale));
    place.x = (outputW - place.w) / 2;
  }
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  // Only the bars are painted: a shaded triangle under the whole picture
  // cost the software renderer a window's worth of blended pixels a frame.
  const int pictureBottom = place.y + place.h;
  if (pictureBottom < outputH) {
    // Below the picture: the bottom colour.
    SDL_SetRenderDrawColor(renderer_, channel(barBottom_.r), channel(barBottom_.g), channel(barBottom_.b), 255);
    const SDL_Rect below{0, pictureBottom, outputW, outputH - pictureBottom};
    SDL_RenderFillRect(renderer_, &below);
  }
  if (place.x > 0) {
    // Beside it: its background's shading.
    const auto vertex = [&](float x, float y, Color c) {
      return SDL_Vertex{{x, y}, {channel(c.r), channel(c.g), channel(c.b), 255}, {0.0f, 0.0f}};
    };
    const float top = static_cast<float>(place.y), bottom = static_cast<float>(pictureBottom);
    const float left = static_cast<float>(place.x), right = static_cast<float>(place.x + place.w);
    const float width = static_cast<float>(outputW);
    const SDL_Vertex shade[] = {vertex(0, top, barTop_),      vertex(left, top, barTop_),
                                vertex(0, bottom, barBottom_), vertex(left, bottom, barBottom_),
                                vertex(right, top, barTop_),  vertex(width, top, barTop_),
                                vertex(right, bottom, barBottom_), vertex(width, bottom, barBottom_)};
    const int corners[] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, shade, 8, corners, 12);
  }
  if (picture_ != nullptr) SDL_RenderCopy(renderer_, picture_, nullptr, &place);
  SDL_RenderSetLogicalSize(renderer_, logicalWidth_, logicalHeight_);
  SDL_RenderPresent(renderer_);
}

void Window::SetVSync(int count) {
#ifdef __EMSCRIPTEN__
  // A page's frames come with the display's (the page's loop asks for each
  // one); turning vertical sync off would make SDL move Emscripten's main
  // loop to a zero-delay timer, which runs at whatever speed the device has.
  (void)count;
  (void)vsync_;
#else
  const int wanted = count > 0 ? 1 : 0;
  if (wanted == vsync_) return;
  vsync_ = wanted;  // asked once: a renderer that cannot is not asked every frame
  SDL_RenderSetVSync(renderer_, wanted);
#endif
}

}  // namespace engine
