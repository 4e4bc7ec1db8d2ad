#pragma once

#include <vector>

#include "engine/base/Color.h"
#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/ScreenLayer.h"

namespace engine {

class Camera;

// Draws the frame (phase 9): clears with the background, draws the world's
// sprites, particles and trails through Camera::Main() in ascending sorting
// order (equal orders in creation order), then the screen layers in
// ascending Order (equal orders in the order they were added). Entities
// that are not active in the hierarchy and disabled components are not
// drawn. Without a main camera only the background and the screen layers
// are drawn.
//
// What it draws follows the quality level (see RenderQuality): it is the
// application's quality handler while it lives, so a level chosen in the
// game takes effect with the next frame. Drawing never changes the world,
// so a seeded run plays the same at every level.
//
// Construct it once the engine exists; it joins the engine's hooks and
// leaves them when destroyed, so it must not outlive the engine. The painter
// and the layers are not owned and must outlive their registration.
class RenderSystem final : public FrameHook {
 public:
  RenderSystem(Engine& engine, Painter& painter);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void AddScreenLayer(ScreenLayer* layer);
  void RemoveScreenLayer(ScreenLayer* layer);
  // The clear colour; without one set, the main camera's background colour
  // (or black when there is no camera).
  void SetBackground(Color color);
  // The background of the last drawn frame at its top and bottom edges:
  // the clear colour at both, unless HIGH shades it from top to bottom.
  // What the window's letterbox bars take, so they meet the picture's
  // edges without a seam.
  struct Backdrop {
    Color top;
    Color bottom;
  };
  Backdrop LastBackdrop() const { return lastBackdrop_; }

  // The render phase of a frame: draws the frame, unless drawing every
  // frame is switched off.
  void Render(Engine& engine) override;
  // Off: frames are drawn only when Draw is called (a headless run that
  // wants just its last frame as a screenshot need not draw the others).
  void SetDrawEveryFrame(bool everyFrame) { drawEveryFrame_ = everyFrame; }
  // Draws the scene as it is now. Between frames or in the render phase.
  void Draw(Engine& engine);

  Painter& GetPainter() const { return *painter_; }

  RenderQuality Quality() const { return quality_; }
  // The application's handler calls it; tests may call it directly.
  void SetQuality(RenderQuality quality);

 private:
  void DrawWorld(Engine& engine, const Camera& camera);

  Engine* engine_;
  Painter* painter_;
  bool drawEveryFrame_ = true;
  std::vector<ScreenLayer*> layers_;
  Color background_{0, 0, 0, 1};
  bool hasBackground_ = false;
  Backdrop lastBackdrop_{{0, 0, 0, 1}, {0, 0, 0, 1}};
  RenderQuality quality_ = RenderQuality::High;
};

}  // namespace engine
