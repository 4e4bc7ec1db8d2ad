/*
 * Shows a running rewarded video full-screen and lets the player skip it. The ads client owns the
 * countdown and whether a video is showing; this class reads both each frame and calls Skip on a
 * click or the back key. Drawing goes from the opaque screen to the stage, the progress bar and
 * last the skip button, whose rectangle is the one AfterInput tests.
 */
#include "services/overlays/RewardedVideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/InputState.h"

namespace services {
namespace {

using engine::Color;
using engine::RectF;
using engine::TextAlign;

constexpr Color kScreen{0.04f, 0.05f, 0.08f, 1.0f};
constexpr Color kStage{0.12f, 0.16f, 0.28f, 1.0f};
constexpr Color kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kDimText{0.70f, 0.74f, 0.80f, 1.0f};
constexpr Color kTrack{1.0f, 1.0f, 1.0f, 0.15f};
constexpr Color kFill{0.98f, 0.78f, 0.25f, 1.0f};
constexpr Color kSkip{0.22f, 0.24f, 0.30f, 1.0f};
constexpr Color kSkipPressed{0.14f, 0.15f, 0.19f, 1.0f};

constexpr float kDesignWidth = 540.0f;
constexpr float kDesignHeight = 960.0f;

}  // namespace

RewardedVideoOverlay::RewardedVideoOverlay(engine::Engine& engine, LocalRewardedAds& ads)
    : engine_(&engine), ads_(&ads) {
  engine.AddHook(this, engine::HookPlace::ModalOverlay);
}

RewardedVideoOverlay::~RewardedVideoOverlay() { engine_->RemoveHook(this); }

float RewardedVideoOverlay::Unit() const {
  const float w = static_cast<float>(engine_->ScreenWidth());
  const float h = static_cast<float>(engine_->ScreenHeight());
  // The tighter side sets the scale, so a 1080 x 1920 screen gives 2, and a window without size
  // still gives a positive unit.
  return std::max(std::min(w / kDesignWidth, h / kDesignHeight), 0.01f);
}

engine::RectF RewardedVideoOverlay::SkipButtonRect() const {
  const float u = Unit();
  const float w = static_cast<float>(engine_->ScreenWidth());
  // Measured from the right edge of the screen: at a width of 540 the button starts at 540 - 24 -
  // 120 = 396.
  return RectF{w - 24.0f * u - 120.0f * u, 28.0f * u, 120.0f * u, 56.0f * u};
}

void RewardedVideoOverlay::AfterInput(engine::Engine& engine) {
  // A closed screen only lets go of a press it held: no control to lay out.
  if (!IsOpen()) {
    input_.Take(engine, false, {});
    return;
  }
  const engine::RectF controls[] = {SkipButtonRect()};
  const ModalInputResult result = input_.Take(engine, true, controls);
  if (result.back || result.clicked == 0) ads_->Skip();
}

void RewardedVideoOverlay::DrawScreen(engine::Engine& engine, engine::Painter& painter) {
  if (!IsOpen()) return;
  const float u = Unit();
  const float w = static_cast<float>(engine.ScreenWidth());
  const float h = static_cast<float>(engine.ScreenHeight());
  painter.FillRect(RectF{0.0f, 0.0f, w, h}, kScreen);

  const float remaining = ads_->RemainingSeconds();
  // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when no time remains.
  const int seconds = static_cast<int>(std::ceil(std::max(remaining, 0.0f)));
  const char* title = ads_->TestMode() ? "Test video" : "Rewarded video";
  // An empty function tests false, which chooses the plain card in the other branch.
  if (stage_) {
    // The video's own picture, nearly the whole screen, and the seconds
    // left in a badge beside the title.
    const RectF stage{24.0f * u, 104.0f * u, std::max(w - 48.0f * u, 0.0f), std::max(h - 104.0f * u - 120.0f * u, 0.0f)};
    // The painter is given time played, not time left: a 30 second video with 12 left passes 18.
    // It never goes below zero, even if more time is left than the video's length.
    stage_(painter, stage, std::max(ads_->VideoSeconds() - remaining, 0.0f), u);
    const float badge = 28.0f * u;
    const engine::Vector2 centre{24.0f * u + badge, 56.0f * u};
    painter.FillCircle(centre, badge, kStage);
    const float digits = 30.0f * u;
    // The text is placed by its top edge, so it is lifted by a little over half its size to sit in
    // the middle of the badge.
    painter.DrawText(std::to_string(seconds), {centre.x, centre.y - digits * 0.58f}, digits, kText, TextAlign::Center);
    painter.DrawText(title, {centre.x + badge + 14.0f * u, 40.0f * u}, 28.0f * u, kText, TextAlign::Left);
    painter.DrawText("Watch to the end to earn your reward", {w * 0.5f, stage.y + stage.h + 24.0f * u}, 22.0f * u,
                     kDimText, TextAlign::Center);
  } else {
    // A stage with the seconds left in its middle.
    const RectF stage{24.0f * u, h * 0.5f - 200.0f * u, std::max(w - 48.0f * u, 0.0f), 400.0f * u};
    // The card is 400 high and centred on the screen, from 280 to 680 at a height of 960.
    painter.FillRoundedRect(stage, 28.0f * u, kStage);
    const float big = 160.0f * u;
    // Centring would put the digits 120 below the card's top; they are raised by 20, away from the
    // caption under them.
    painter.DrawText(std::to_string(seconds), {w * 0.5f, stage.y + (stage.h - big) * 0.5f - 20.0f * u}, big, kText,
                     TextAlign::Center);
    const float caption = 24.0f * u;
    painter.DrawText(seconds == 1 ? "second left" : "seconds left",
                     {w * 0.5f, stage.y + stage.h - 70.0f * u}, caption, kDimText, TextAlign::Center);
    painter.DrawText(title, {24.0f * u, 40.0f * u}, 28.0f * u, kText, TextAlign::Left);
    painter.DrawText("Watch to the end to earn your reward", {w * 0.5f, stage.y + stage.h + 32.0f * u}, 22.0f * u,
                     kDimText, TextAlign::Center);
  }

  // How much has been watched.
  const float total = ads_->VideoSeconds();
  // With 12 of 30 seconds left this is 1 - 0.4 = 0.6. A video of no length counts as fully
  // watched, which also avoids dividing by zero.
  const float watched = total > 0.0f ? std::clamp(1.0f - remaining / total, 0.0f, 1.0f) : 1.0f;
  const RectF track{24.0f * u, h - 60.0f * u, std::max(w - 48.0f * u, 0.0f), 10.0f * u};
  painter.FillRoundedRect(track, 5.0f * u, kTrack);
  if (watched > 0.0f) painter.FillRoundedRect(RectF{track.x, track.y, track.w * watched, track.h}, 5.0f * u, kFill);

  const RectF skip = SkipButtonRect();
  // Index 0 is the skip control, the only one AfterInput hands to ModalInput.
  painter.FillRoundedRect(skip, 14.0f * u, input_.Pressed() == 0 ? kSkipPressed : kSkip);
  const float skipSize = 26.0f * u;
  painter.DrawText("Skip", {skip.x + skip.w * 0.5f, skip.y + (skip.h - skipSize) * 0.5f}, skipSize, kText,
                   TextAlign::Center);
}

}  // namespace services
