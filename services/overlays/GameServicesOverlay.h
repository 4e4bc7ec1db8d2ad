#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/ScreenLayer.h"
#include "services/LocalGameServices.h"
#include "services/overlays/ModalInput.h"

namespace services {

// The local game service's own screens, drawn over the game while one is
// open (LocalGameServices::OpenScreen): the leaderboard's best entries with
// the local player's row marked, or every achievement, locked or unlocked,
// with the progress of incremental ones.
//
// While a screen is open it is modal: it takes every pointer event
// (InputState::pointerConsumed), so neither the UI nor the world under it
// sees a tap, and a press that began on it stays its own until released. It
// closes on its close button (a press and a release on it) or on the back
// key (Escape), whose press it consumes so the game does not also act on it.
//
// Construct it once the engine exists; it joins the engine's hooks ahead of
// those added before it (the UI system included), so it sees the pointer
// first, and leaves them when destroyed. A pointer event that a hook before
// it has consumed (the rewarded video, made after it) works no control. Register it with the render system
// as a screen layer to have it drawn. It must not outlive the engine or the
// service.
class GameServicesOverlay final : public engine::FrameHook, public engine::ScreenLayer {
 public:
  // Over the UI canvases, under the rewarded video.
  static constexpr int kOrder = 900;

  GameServicesOverlay(engine::Engine& engine, LocalGameServices& services);
  ~GameServicesOverlay() override;
  GameServicesOverlay(const GameServicesOverlay&) = delete;
  GameServicesOverlay& operator=(const GameServicesOverlay&) = delete;

  bool IsOpen() const { return services_->OpenScreen() != LocalGameServices::Screen::None; }
  // Where the close button is now, in screen pixels (y down).
  engine::RectF CloseButtonRect() const;

  void AfterInput(engine::Engine& engine) override;
  int Order() const override { return kOrder; }
  void DrawScreen(engine::Engine& engine, engine::Painter& painter) override;

 private:
  struct Layout {
    float unit = 1.0f;  // pixels per design pixel (the design is 540 x 960)
    engine::RectF panel;
    engine::RectF close;
    engine::RectF rows;  // the area the rows share
  };
  Layout ComputeLayout() const;
  void DrawLeaderboard(engine::Painter& painter, const Layout& layout) const;
  void DrawAchievements(engine::Painter& painter, const Layout& layout) const;

  engine::Engine* engine_;
  LocalGameServices* services_;
  ModalInput input_;
};

}  // namespace services
