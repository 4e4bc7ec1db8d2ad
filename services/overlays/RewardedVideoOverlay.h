#pragma once

#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/ScreenLayer.h"
#include "services/LocalRewardedAds.h"
#include "services/overlays/ModalInput.h"

namespace services {

// The local rewarded video, full-screen while one is showing
// (LocalRewardedAds::Showing): an opaque screen with the seconds left (the
// client counts them in unscaled time, so the video plays while the game
// stands still), a progress bar and a skip control. A press and a release
// on the skip control, or the back key (Escape), skip the video: the
// client's listeners then hear Skipped; letting the countdown run out gives
// Finished.
//
// While a video shows it takes every pointer event and the back key's press,
// so nothing under it reacts; a press that began on it stays its own until
// released.
//
// Construct it once the engine exists; it joins the engine's hooks ahead of
// those added before it (the UI system included) and leaves them when
// destroyed. Construct it after the GameServicesOverlay, so that the video,
// drawn over a game-service screen, also takes the input before it. Register it with the render system as a screen layer. It must
// not outlive the engine or the client.
class RewardedVideoOverlay final : public engine::FrameHook, public engine::ScreenLayer {
 public:
  // Over everything, the game-service screens included.
  static constexpr int kOrder = 1000;

  RewardedVideoOverlay(engine::Engine& engine, LocalRewardedAds& ads);
  ~RewardedVideoOverlay() override;
  RewardedVideoOverlay(const RewardedVideoOverlay&) = delete;
  RewardedVideoOverlay& operator=(const RewardedVideoOverlay&) = delete;

  bool IsOpen() const { return ads_->Showing(); }

  // What the video shows: draws its picture into `stage` (screen pixels,
  // y down) `seconds` into the video, `unit` pixels to a point of a 540×960
  // design. Called from DrawScreen only. With one, the seconds left move to
  // a badge beside the title; without, the stage is a plain card of them.
  using StagePainter =
      std::function<void(engine::Painter& painter, const engine::RectF& stage, float seconds, float unit)>;
  void SetStage(StagePainter stage) { stage_ = std::move(stage); }
  // Where the skip control is now, in screen pixels (y down).
  engine::RectF SkipButtonRect() const;

  void AfterInput(engine::Engine& engine) override;
  int Order() const override { return kOrder; }
  void DrawScreen(engine::Engine& engine, engine::Painter& painter) override;

 private:
  float Unit() const;

  engine::Engine* engine_;
  LocalRewardedAds* ads_;
  ModalInput input_;
  StagePainter stage_;
};

}  // namespace services
