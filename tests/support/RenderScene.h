#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/sdl/FontCache.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SoftwareCanvas.h"
#include "engine/render/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace render_test {

inline constexpr engine::Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr engine::Color kRed{1, 0, 0, 1};
inline constexpr engine::Color kGreen{0, 1, 0, 1};
inline constexpr engine::Color kBlue{0, 0, 1, 1};
inline constexpr engine::Color kYellow{1, 1, 0, 1};
inline constexpr engine::Color kMagenta{1, 0, 1, 1};

// Colours read back from 8-bit pixels: equal within one step per channel.
inline ::testing::AssertionResult SameColor(engine::Color expected, engine::Color actual) {
  auto close = [](float a, float b) { return a - b < 1.5f / 255.0f && b - a < 1.5f / 255.0f; };
  if (close(expected.r, actual.r) && close(expected.g, actual.g) && close(expected.b, actual.b))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected rgb(" << expected.r << ", " << expected.g << ", " << expected.b
                                       << ") but got rgb(" << actual.r << ", " << actual.g << ", " << actual.b << ")";
}

// A headless world of 540 x 960 pixels drawn by the software renderer,
// with a main camera of half height 5 at `cameraAt`: 96 pixels per world
// unit, the camera's position at pixel (270, 480) (y down).
class RenderScene : public ::testing::Test {
 protected:
  static constexpr float kPixelsPerUnit = 96.0f;

  explicit RenderScene(engine::Vector3 cameraAt = {0.0f, 0.0f, -10.0f}, bool withFont = false)
      : canvas(engine::SoftwareCanvas::Create(540, 960)),
        fonts(withFont ? engine::FontCache::Open() : nullptr),
        painter(canvas->Renderer(), fonts.get()),
        render(world.Engine(), painter) {
    render.SetBackground(kBackground);
    engine::Entity& cam = E().CreateEntity("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition(cameraAt);
    cam.AddComponent<engine::Camera>().orthographicSize = 5.0f;
    camera = cam.Id();
  }

  engine::Engine& E() { return world.Engine(); }

  engine::Entity& Sprite(const std::string& name, engine::Vector3 at, engine::SpriteRendererDef def) {
    engine::Entity& e = E().CreateEntity(name);
    e.GetTransform().SetPosition(at);
    e.AddComponent<engine::SpriteRenderer>(std::move(def));
    return e;
  }

  // Runs one frame (which renders) and reads a pixel (x right, y down).
  engine::Color Frame(int x, int y) {
    world.RunFrames(1);
    return canvas->PixelAt(x, y);
  }
  engine::Color At(int x, int y) const { return canvas->PixelAt(x, y); }

  testing_support::TestWorld world;
  std::unique_ptr<engine::SoftwareCanvas> canvas;
  std::unique_ptr<engine::FontCache> fonts;
  engine::SdlPainter painter;
  engine::RenderSystem render;
  engine::EntityId camera;
};

}  // namespace render_test
