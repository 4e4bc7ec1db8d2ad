/*
 * Draws the leaderboard or achievements screen over the game and closes it on input. The service
 * owns which screen is open, and this class asks it each frame. AfterInput and DrawScreen both
 * work from ComputeLayout, so the close button is hit exactly where it is drawn, even after the
 * window changes size. The rows are fetched afresh for each drawing, and the only state kept
 * between frames is the press held in ModalInput.
 */
#include "services/overlays/GameServicesOverlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "services/overlays/OverlayText.h"

namespace services {
namespace {

using engine::Color;
using engine::RectF;
using engine::TextAlign;

constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.65f};
constexpr Color kPanel{0.11f, 0.13f, 0.18f, 0.97f};
constexpr Color kRowShade{1.0f, 1.0f, 1.0f, 0.05f};
constexpr Color kLocalRow{0.25f, 0.45f, 0.85f, 0.40f};
constexpr Color kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kDimText{0.70f, 0.74f, 0.80f, 1.0f};
constexpr Color kGold{0.98f, 0.78f, 0.25f, 1.0f};
constexpr Color kLocked{0.45f, 0.48f, 0.55f, 1.0f};
constexpr Color kTrack{1.0f, 1.0f, 1.0f, 0.12f};
// The least text, in design pixels (the design is 540 wide): 13.3 pixels on
// a phone 360 pixels wide, as the game's own captions.
constexpr float kLeastText = 20.0f;
constexpr Color kClose{0.80f, 0.30f, 0.30f, 1.0f};
constexpr Color kClosePressed{0.55f, 0.20f, 0.20f, 1.0f};

// Sizes and offsets are written for this design and multiplied by the layout's unit.
constexpr float kDesignWidth = 540.0f;
constexpr float kDesignHeight = 960.0f;
constexpr float kRowHeight = 76.0f;  // design pixels, when the rows fit

// A text's top edge that centres a line of `size` in a band starting at `top`.
float CentredTop(float top, float height, float size) { return top + (height - size) * 0.5f; }

}  // namespace

GameServicesOverlay::GameServicesOverlay(engine::Engine& engine, LocalGameServices& services)
    : engine_(&engine), services_(&services) {
  engine.AddHook(this, engine::HookPlace::Overlay);
}

GameServicesOverlay::~GameServicesOverlay() { engine_->RemoveHook(this); }

GameServicesOverlay::Layout GameServicesOverlay::ComputeLayout() const {
  const float w = static_cast<float>(engine_->ScreenWidth());
  const float h = static_cast<float>(engine_->ScreenHeight());
  Layout l;
  // The smaller ratio wins, so the design fits both ways: 1080 x 2400 gives min(2, 2.5) = 2. The
  // floor keeps the unit above zero when the window has no size.
  l.unit = std::max(std::min(w / kDesignWidth, h / kDesignHeight), 0.01f);
  const float u = l.unit;
  // Margins of 20 at the sides and 60 above and below. On a 1080 x 1920 screen the unit is 2 and
  // the panel is 1000 x 1680 at (40, 120). A very small window gives an empty panel, not a
  // negative one.
  l.panel = RectF{20.0f * u, 60.0f * u, std::max(w - 40.0f * u, 0.0f), std::max(h - 120.0f * u, 0.0f)};
  const RectF& p = l.panel;
  // Placed from the panel's top right corner, 16 in from both edges. On that 1080 x 1920 screen x
  // is 40 + 1000 - 32 - 220 = 788.
  l.close = RectF{p.x + p.w - 16.0f * u - 110.0f * u, p.y + 16.0f * u, 110.0f * u, 56.0f * u};
  const float rowsTop = p.y + 124.0f * u;
  // The rows start 124 below the panel's top, which leaves room for the title and the line under
  // it, and end 20 above its bottom. At 540 x 960 that is 696 pixels of height.
  l.rows = RectF{p.x + 16.0f * u, rowsTop, std::max(p.w - 32.0f * u, 0.0f), std::max(p.y + p.h - 20.0f * u - rowsTop, 0.0f)};
  return l;
}

engine::RectF GameServicesOverlay::CloseButtonRect() const { return ComputeLayout().close; }

void GameServicesOverlay::AfterInput(engine::Engine& engine) {
  // A closed screen only lets go of a press it held: no control to lay out.
  if (!IsOpen()) {
    input_.Take(engine, false, {});
    return;
  }
  // The close button is the only control, so its index is 0 here and in the pressed look that
  // DrawScreen gives it.
  const engine::RectF controls[] = {CloseButtonRect()};
  const ModalInputResult result = input_.Take(engine, true, controls);
  if (result.back || result.clicked == 0) services_->CloseScreen();
}

void GameServicesOverlay::DrawScreen(engine::Engine& engine, engine::Painter& painter) {
  const LocalGameServices::Screen screen = services_->OpenScreen();
  if (screen == LocalGameServices::Screen::None) return;
  const Layout l = ComputeLayout();
  const float u = l.unit;

  // Later shapes cover earlier ones, so the order is backdrop, panel, button, then the chosen
  // screen's contents.
  painter.FillRect(RectF{0.0f, 0.0f, static_cast<float>(engine.ScreenWidth()), static_cast<float>(engine.ScreenHeight())},
                   kBackdrop);
  painter.FillRoundedRect(l.panel, 24.0f * u, kPanel);

  painter.FillRoundedRect(l.close, 14.0f * u, input_.Pressed() == 0 ? kClosePressed : kClose);
  const float closeSize = 26.0f * u;
  painter.DrawText("Close", {l.close.x + l.close.w * 0.5f, CentredTop(l.close.y, l.close.h, closeSize)}, closeSize,
                   kText, TextAlign::Center);

  if (screen == LocalGameServices::Screen::Leaderboard) {
    DrawLeaderboard(painter, l);
  } else {
    DrawAchievements(painter, l);
  }
}

void GameServicesOverlay::DrawLeaderboard(engine::Painter& painter, const Layout& l) const {
  const float u = l.unit;
  const RectF& p = l.panel;
  const float titleSize = 34.0f * u;
  // The title may run to 12 short of the close button. At 540 x 960 the button starts at 394, so
  // the width is 394 - 44 - 12 = 338.
  const float titleWidth = l.close.x - (p.x + 24.0f * u) - 12.0f * u;
  const LeaderboardDefinition* board = services_->OpenLeaderboard();
  // A board the service does not know, or one without a name, still gets a heading.
  const std::string title = board != nullptr && !board->name.empty() ? board->name : "Leaderboard";
  painter.DrawText(FitText(painter, title, titleSize, titleWidth), {p.x + 24.0f * u, p.y + 26.0f * u}, titleSize,
                   kText, TextAlign::Left);
  painter.DrawText("Best scores", {p.x + 24.0f * u, p.y + 76.0f * u}, 22.0f * u, kDimText, TextAlign::Left);

  const std::vector<LocalGameServices::LeaderboardRow> rows = services_->LeaderboardRows();
  if (rows.empty()) {
    const float size = 26.0f * u;
    painter.DrawText("No scores yet", {l.rows.x + l.rows.w * 0.5f, l.rows.y + 40.0f * u}, size, kDimText,
                     TextAlign::Center);
    return;
  }
  // Rows shrink to share the area once they no longer fit at full height. At 540 x 960, nine rows
  // take 76 each, while ten get 696 / 10 = 69.6. The return above keeps the divisor from being
  // zero.
  const float rowH = std::min(kRowHeight * u, l.rows.h / static_cast<float>(rows.size()));
  // Text follows the row height between 20 and 26 design pixels: a row of 76 allows 27.4 and is
  // capped at 26, one of 69.6 gives about 25. Below a row height of about 55.6 the text stops
  // shrinking.
  const float size = std::max(std::min(26.0f * u, rowH * 0.36f), kLeastText * u);
  // As size is at most 26, and 26 * 0.72 is 18.72, this comes out at the least text size.
  const float small = std::max(size * 0.72f, kLeastText * u);
  const float left = l.rows.x;
  const float right = l.rows.x + l.rows.w;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const float top = l.rows.y + rowH * static_cast<float>(i);
    // The band is 4 shorter than its row, which leaves the gap between neighbours.
    const RectF band{left, top, l.rows.w, rowH - 4.0f * u};
    // The local player's colour replaces the alternate shading, so the two never lie on top of
    // each other.
    if (row.localPlayer) {
      painter.FillRoundedRect(band, 10.0f * u, kLocalRow);
    } else if (i % 2 == 0) {
      painter.FillRoundedRect(band, 10.0f * u, kRowShade);
    }
    const std::string score = std::to_string(row.score);
    // Measured before the name is drawn, because the score's width decides how much room the name
    // has.
    const float scoreWidth = painter.MeasureText(score, size).x;
    painter.DrawText(fmt::format("#{}", row.rank), {left + 12.0f * u, CentredTop(top, band.h, size)}, size,
                     row.rank == 1 ? kGold : kDimText, TextAlign::Left);
    painter.DrawText(score, {right - 12.0f * u, CentredTop(top, band.h, size)}, size, kText, TextAlign::Right);
    const float nameX = left + 84.0f * u;
    // The name's column starts 84 in, past the rank, and ends 16 before the score. At 540 x 960
    // with a score 60 wide: 504 - 12 - 60 - 16 - 120 = 296. A very wide score leaves zero, not a
    // negative width.
    const float nameWidth = std::max(right - 12.0f * u - scoreWidth - 16.0f * u - nameX, 0.0f);
    // The name and date are centred together as one block. With text of 26 and 20 the block is 26
    // + 22 = 48 high, so in a band of 72 the name starts 12 down and the date 28.6 below that.
    const float blockTop = CentredTop(top, band.h, size + small * 1.1f);
    painter.DrawText(FitText(painter, row.player, size, nameWidth), {nameX, blockTop}, size, kText, TextAlign::Left);
    painter.DrawText(row.date, {nameX, blockTop + size * 1.1f}, small, kDimText, TextAlign::Left);
  }
}

void GameServicesOverlay::DrawAchievements(engine::Painter& painter, const Layout& l) const {
  const float u = l.unit;
  const RectF& p = l.panel;
  const float titleSize = 34.0f * u;
  painter.DrawText("Achievements", {p.x + 24.0f * u, p.y + 26.0f * u}, titleSize, kText, TextAlign::Left);

  const std::vector<LocalGameServices::AchievementRow> rows = services_->AchievementRows();
  // Counted before the empty check, so a game without achievements still shows "0 of 0 unlocked".
  const auto unlocked = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.unlocked; });
  painter.DrawText(fmt::format("{} of {} unlocked", unlocked, rows.size()), {p.x + 24.0f * u, p.y + 76.0f * u},
                   22.0f * u, kDimText, TextAlign::Left);
  if (rows.empty()) return;

  // The same sharing of height as on the leaderboard, and it too needs at least one row.
  const float rowH = std::min(kRowHeight * u, l.rows.h / static_cast<float>(rows.size()));
  const float size = std::max(std::min(24.0f * u, rowH * 0.34f), kLeastText * u);
  const float left = l.rows.x;
  const float right = l.rows.x + l.rows.w;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const float top = l.rows.y + rowH * static_cast<float>(i);
    const RectF band{left, top, l.rows.w, rowH - 4.0f * u};
    if (i % 2 == 0) painter.FillRoundedRect(band, 10.0f * u, kRowShade);

    // The badge: a gold disc once unlocked, a grey ring while locked.
    const float radius = std::min(14.0f * u, band.h * 0.3f);
    // The disc's centre is 28 in and its radius at most 14, so it ends at 42, clear of the name at
    // 56. In low rows the radius follows the band's height.
    const engine::Vector2 centre{left + 28.0f * u, top + band.h * 0.5f};
    if (row.unlocked) {
      painter.FillCircle(centre, radius, kGold);
    } else {
      painter.FillCircle(centre, radius, kLocked);
      // A smaller disc in the panel's colour over the grey one leaves the ring.
      painter.FillCircle(centre, radius * 0.6f, kPanel);
    }

    // Unlocked is tested first, so a finished incremental achievement shows the word and not its
    // step count.
    const std::string status = row.unlocked      ? "Unlocked"
                               : row.incremental ? fmt::format("{} / {}", row.currentSteps, row.totalSteps)
                                                 : "Locked";
    const float statusWidth = painter.MeasureText(status, size).x;
    painter.DrawText(status, {right - 12.0f * u, CentredTop(top, band.h, size)}, size, row.unlocked ? kGold : kDimText,
                     TextAlign::Right);

    const float nameX = left + 56.0f * u;
    const float nameWidth = std::max(right - 12.0f * u - statusWidth - 16.0f * u - nameX, 0.0f);
    // Requiring a total above zero also protects the division that gives the bar's length.
    const bool bar = row.incremental && !row.unlocked && row.totalSteps > 0;
    const float barH = 8.0f * u;
    // With a bar, the name, a gap of 8 and the bar are centred as one block: 24 + 8 + 8 = 40 in a
    // band of 72 starts 16 down. Without one, the name alone starts 24 down.
    const float blockTop = CentredTop(top, band.h, bar ? size + 8.0f * u + barH : size);
    painter.DrawText(FitText(painter, row.name, size, nameWidth), {nameX, blockTop}, size,
                     row.unlocked ? kText : kDimText, TextAlign::Left);
    if (bar) {
      const RectF track{nameX, blockTop + size + 8.0f * u, nameWidth, barH};
      // Three steps of ten fill 0.3 of the track. The clamp keeps a count beyond the total from
      // drawing past its end.
      const float t = std::clamp(static_cast<float>(row.currentSteps) / static_cast<float>(row.totalSteps), 0.0f, 1.0f);
      painter.FillRoundedRect(track, barH * 0.5f, kTrack);
      // With no progress only the empty track shows.
      if (t > 0.0f) painter.FillRoundedRect(RectF{track.x, track.y, track.w * t, track.h}, barH * 0.5f, kGold);
    }
  }
}

}  // namespace services
