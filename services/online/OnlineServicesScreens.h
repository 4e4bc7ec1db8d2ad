#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/ScreenLayer.h"
#include "services/online/OnlineGameServices.h"
#include "services/overlays/ModalInput.h"
#include "services/overlays/OverlayStyle.h"

namespace services::online {

// The online service's own screens, drawn over the game while one is open
// (OnlineGameServices::OpenScreen), opaque and in the game's colours:
//  - the leaderboard: ALL TIME, TODAY'S SHAFT and AROUND ME, ten rows of
//    rank, avatar, name and score, the player's own row marked, and WATCH on
//    each row, which downloads that run and plays it;
//  - the achievements: each with how to earn it and its progress, the
//    unlocked ones first.
// What the server could not give is said in words on the screen (loading,
// cannot be reached), never left blank.
//
// While open it is modal (ModalInput): it takes every pointer event and the
// back key, which closes it, as BACK does. It joins the frame at the overlays' place
// and leaves them when destroyed; register it as a screen layer to have it
// drawn. It must not outlive the engine or the service.
class OnlineServicesScreens final : public engine::FrameHook, public engine::ScreenLayer {
 public:
  static constexpr int kOrder = 900;  // over the UI canvases, under the rewarded video
  static constexpr int kRows = 10;

  OnlineServicesScreens(engine::Engine& engine, OnlineGameServices& services, OverlayStyle style = {});
  ~OnlineServicesScreens() override;
  OnlineServicesScreens(const OnlineServicesScreens&) = delete;
  OnlineServicesScreens& operator=(const OnlineServicesScreens&) = delete;

  bool IsOpen() const { return services_->OpenScreen() != OnlineGameServices::Screen::None; }

  // The controls, in screen pixels (y down): BACK, the three tabs, then
  // WATCH of each row shown (tests press them).
  std::vector<engine::RectF> Controls() const;

  void AfterInput(engine::Engine& engine) override;
  int Order() const override { return kOrder; }
  void DrawScreen(engine::Engine& engine, engine::Painter& painter) override;

 private:
  struct Layout {
    float unit = 1.0f;  // pixels per design pixel (the design is 540 x 960)
    engine::RectF back;
    engine::RectF tabs[3];
    engine::RectF rows;  // the area the rows share
  };
  Layout ComputeLayout() const;
  void DrawBoard(engine::Painter& painter, const Layout& layout) const;
  void DrawAchievements(engine::Painter& painter, const Layout& layout) const;
  void DrawButton(engine::Painter& painter, const engine::RectF& rect, std::string_view caption, float size,
                  bool selected, bool pressed, bool onPanel = false) const;

  engine::Engine* engine_;
  OnlineGameServices* services_;
  OverlayStyle style_;
  ModalInput input_;
};

}  // namespace services::online
