/*
 * Draws the leaderboard and the achievements over the game and turns clicks on them into calls on
 * the service. Which screen and tab are open, the rows and how far each loading has come are asked
 * of the service whenever needed; the class itself keeps only its style and the input state.
 * ComputeLayout works out the geometry afresh from the screen size for input and for drawing. An
 * index into the list from Controls is what ties the two together: 0 is BACK, 1 to 3 the tabs, 4
 * and up the rows' WATCH, and AfterInput and the draw methods must agree on it.
 */
#include "services/online/OnlineServicesScreens.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "services/overlays/OverlayText.h"

namespace services::online {
namespace {

using engine::Color;
using engine::RectF;

// The least text, in design pixels (the design is 540 wide): 13.3 pixels on
// a phone 360 pixels wide, as the game's own captions.
constexpr float kLeastText = 20.0f;
using engine::TextAlign;
using Screen = OnlineGameServices::Screen;
using Loading = OnlineGameServices::Loading;
using Tab = OnlineGameServices::Tab;

// Positions and sizes below are written in design pixels and multiplied by the layout's unit, so a
// change to these two rescales everything.
constexpr float kDesignWidth = 540.0f;
constexpr float kDesignHeight = 960.0f;
// Short enough for a third of the screen at the least text size.
constexpr const char* kTabNames[3] = {"ALL TIME", "TODAY", "AROUND ME"};

// Text is placed by its top edge: a 24 pixel line in a box 52 high at y 100 starts at 114.
float CentredTop(float top, float height, float size) { return top + (height - size) * 0.5f; }

// Blends from a (t = 0) to b (t = 1); the result is opaque whatever the alpha of either.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

// The first character of a name (a whole UTF-8 sequence), for an avatar
// that has not arrived.
std::string Initial(const std::string& name) {
  if (name.empty()) return "?";
  // Bytes of the form 10xxxxxx continue a character, so "é" (C3 A9) gives n = 2 and is never split
  // into a broken sequence.
  std::size_t n = 1;
  while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) ++n;
  return name.substr(0, n);
}

}  // namespace

OnlineServicesScreens::OnlineServicesScreens(engine::Engine& engine, OnlineGameServices& services, OverlayStyle style)
    : engine_(&engine), services_(&services), style_(style) {
  // The engine is handed this object's address; copying is deleted, so it stays the same one until
  // the destructor takes it back.
  engine.AddHook(this, engine::HookPlace::Overlay);
}

OnlineServicesScreens::~OnlineServicesScreens() { engine_->RemoveHook(this); }

// The smaller of the two ratios is used, so the whole design fits and the spare space is shared
// equally. On a 1080 x 2400 screen the unit is min(2, 2.5) = 2, x0 is 0 and y0 is (2400 - 1920) /
// 2 = 240. The floor of 0.01 keeps sizes above zero when the screen reports no width or height.
OnlineServicesScreens::Layout OnlineServicesScreens::ComputeLayout() const {
  const float w = static_cast<float>(engine_->ScreenWidth());
  const float h = static_cast<float>(engine_->ScreenHeight());
  Layout l;
  l.unit = std::max(std::min(w / kDesignWidth, h / kDesignHeight), 0.01f);
  const float u = l.unit;
  // The design's 540 x 960 centred in the screen.
  const float x0 = (w - kDesignWidth * u) * 0.5f;
  const float y0 = (h - kDesignHeight * u) * 0.5f;
  l.back = RectF{x0 + 400.0f * u, y0 + 36.0f * u, 116.0f * u, 52.0f * u};
  // Each tab gets 164 design pixels and fills 158 of them, so the tabs start at 24, 188 and 352
  // with a gap of 6 between them.
  const float tabW = 492.0f / 3.0f;
  for (int i = 0; i < 3; ++i) l.tabs[i] = RectF{x0 + (24.0f + tabW * static_cast<float>(i)) * u, y0 + 112.0f * u, (tabW - 6.0f) * u, 52.0f * u};
  l.rows = RectF{x0 + 24.0f * u, y0 + 184.0f * u, 492.0f * u, 700.0f * u};
  return l;
}

// The order is a contract: AfterInput decodes clicks by position and the draw methods compare
// Pressed() with the same numbers. A new control in the middle would shift all that follow it.
std::vector<RectF> OnlineServicesScreens::Controls() const {
  const Layout l = ComputeLayout();
  std::vector<RectF> controls{l.back};
  if (services_->OpenScreen() != Screen::Leaderboard) return controls;
  controls.insert(controls.end(), std::begin(l.tabs), std::end(l.tabs));
  const float rowH = l.rows.h / static_cast<float>(kRows);
  const auto& rows = services_->BoardRows();
  // A row with no run id still takes its place here, though DrawBoard gives it no button;
  // otherwise the index less 4 would no longer be the row's number.
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kRows); ++i) {
    const float top = l.rows.y + rowH * static_cast<float>(i);
    controls.push_back(RectF{l.rows.x + l.rows.w - 100.0f * l.unit, top + 12.0f * l.unit, 92.0f * l.unit, rowH - 28.0f * l.unit});
  }
  return controls;
}

void OnlineServicesScreens::AfterInput(engine::Engine& engine) {
  const std::vector<RectF> controls = Controls();
  // Take is called while the screen is closed too, and is told so by IsOpen().
  const ModalInputResult result = input_.Take(engine, IsOpen(), controls);
  if (result.back || result.clicked == 0) {
    services_->CloseScreen();
  } else if (result.clicked >= 1 && result.clicked <= 3) {
    // The cast relies on Tab's values running 0, 1, 2 in the order of kTabNames; DrawBoard relies
    // on the same when it marks the open tab.
    services_->SelectTab(static_cast<Tab>(result.clicked - 1));
  } else if (result.clicked >= 4) {
    // Control 6 is the third row: 6 - 4 = 2.
    services_->Watch(static_cast<std::size_t>(result.clicked - 4));
  }
}

// The size is in screen pixels, already scaled by the caller. Being selected outranks onPanel in
// the choice of fill, and turns the caption to the background colour so that it reads against the
// accent.
void OnlineServicesScreens::DrawButton(engine::Painter& painter, const RectF& rect, std::string_view caption,
                                       float size, bool selected, bool pressed, bool onPanel) const {
  // A button on a row stands out from the row.
  const Color fill = selected ? style_.accent : onPanel ? style_.disabled : style_.panel;
  // The corner follows the height: 12 design pixels on a button 52 high, less on a lower one. A
  // press moves the fill 40% of the way to the background.
  painter.FillRoundedRect(rect, 12.0f * (rect.h / 52.0f), pressed ? Mix(fill, style_.background, 0.4f) : fill);
  painter.DrawText(FitText(painter, caption, size, rect.w - 8.0f), {rect.x + rect.w * 0.5f, CentredTop(rect.y, rect.h, size)},
                   size, selected ? style_.background : style_.text, TextAlign::Center);
}

void OnlineServicesScreens::DrawScreen(engine::Engine& engine, engine::Painter& painter) {
  const Screen screen = services_->OpenScreen();
  if (screen == Screen::None) return;
  const Layout l = ComputeLayout();
  const float u = l.unit;
  // Fills the real screen rather than the centred design, so the game does not show in the
  // margins; it has to come first, as all the rest is painted on top.
  painter.FillRect(RectF{0.0f, 0.0f, static_cast<float>(engine.ScreenWidth()), static_cast<float>(engine.ScreenHeight())},
                   style_.background);
  const float titleSize = 40.0f * u;
  painter.DrawText(screen == Screen::Leaderboard ? "LEADERBOARD" : "ACHIEVEMENTS",
                   {l.rows.x, CentredTop(l.back.y, l.back.h, titleSize)}, titleSize, style_.text, TextAlign::Left);
  DrawButton(painter, l.back, "BACK", 24.0f * u, false, input_.Pressed() == 0);
  // How the game stands with the server, under everything else.
  const ServiceLink link = services_->Link();
  const char* note = link == ServiceLink::Offline   ? "OFFLINE: THE SERVER CANNOT BE REACHED"
                     : link == ServiceLink::Refused ? "THE SERVER REFUSED THIS DEVICE"
                     : link == ServiceLink::Connecting ? "CONNECTING..."
                                                       : nullptr;
  // Any other link state leaves the note null, and nothing is drawn.
  if (note != nullptr)
    painter.DrawText(note, {l.rows.x + l.rows.w * 0.5f, l.rows.y + l.rows.h + 20.0f * u}, 20.0f * u, style_.warning,
                     TextAlign::Center);
  if (screen == Screen::Leaderboard) DrawBoard(painter, l);
  else DrawAchievements(painter, l);
}

// Tabs are drawn in every state, so the player can switch away from a board that is loading or
// failed. Each status message returns early, so the rows and the line about a download appear only
// for a board that is ready and has rows.
void OnlineServicesScreens::DrawBoard(engine::Painter& painter, const Layout& l) const {
  const float u = l.unit;
  for (int i = 0; i < 3; ++i)
    DrawButton(painter, l.tabs[i], kTabNames[i], kLeastText * u, static_cast<int>(services_->OpenTab()) == i,
               input_.Pressed() == i + 1);
  const auto& rows = services_->BoardRows();
  const float statusSize = 26.0f * u;
  const auto status = [&](const char* text, Color color) {
    painter.DrawText(text, {l.rows.x + l.rows.w * 0.5f, l.rows.y + 60.0f * u}, statusSize, color, TextAlign::Center);
  };
  switch (services_->BoardLoading()) {
    // Idle, before any loading has begun, reads as loading too, so the screen is not blank in its
    // first moments.
    case Loading::Idle:
    case Loading::Loading: status("LOADING...", style_.dimText); return;
    case Loading::Failed: status("THE BOARD CANNOT BE REACHED", style_.warning); return;
    case Loading::Ready:
      if (rows.empty()) {
        status(services_->OpenTab() == Tab::Today ? "NO RUNS TODAY YET: PLAY DAILY" : "NO RUNS YET", style_.dimText);
        return;
      }
      break;
  }
  // Ten rows share 700 design pixels: 70 each, of which the band fills 62 and leaves a gap of 8.
  // The height does not depend on how many rows came, so a short board keeps its rows at the top.
  const float rowH = l.rows.h / static_cast<float>(kRows);
  const float size = 24.0f * u;
  const float small = kLeastText * u;
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kRows); ++i) {
    const auto& row = rows[i];
    const float top = l.rows.y + rowH * static_cast<float>(i);
    const RectF band{l.rows.x, top + 4.0f * u, l.rows.w, rowH - 8.0f * u};
    painter.FillRoundedRect(band, 12.0f * u, row.own ? Mix(style_.panel, style_.accent, 0.35f) : style_.panel);
    if (row.own) painter.FillRoundedRect(RectF{band.x, band.y, 6.0f * u, band.h}, 3.0f * u, style_.accent);
    // Everything in the row is centred on this line, whatever its own size.
    const float mid = band.y + band.h * 0.5f;
    painter.DrawText(fmt::format("{}", row.rank), {band.x + 36.0f * u, mid - size * 0.5f}, size,
                     row.rank == 1 ? style_.gold : style_.dimText, TextAlign::Center);
    // The avatar, or the name's initial on a disc until it arrives.
    const float r = 22.0f * u;
    const engine::Vector2 centre{band.x + 92.0f * u, mid};
    // Asked for on each draw, so the disc gives way to the picture on the first frame that has
    // one.
    if (auto picture = services_->RowAvatar(row)) {
      painter.DrawImage(picture, RectF{centre.x - r, centre.y - r, 2 * r, 2 * r}, Color{1, 1, 1, 1});
    } else {
      painter.FillCircle(centre, r, style_.disabled);
      painter.DrawText(Initial(row.name), {centre.x, centre.y - size * 0.5f}, size, style_.text, TextAlign::Center);
    }
    const float watchX = band.x + band.w - 100.0f * u;
    const std::string score = fmt::format("{}", row.score);
    painter.DrawText(score, {watchX - 12.0f * u, mid - size * 0.5f}, size, style_.text, TextAlign::Right);
    const float nameX = band.x + 126.0f * u;
    // The name gets what the score leaves, with 12 design pixels on either side of the score. The
    // band is 492 wide, so watchX is at 392 and nameX at 126: a score 60 wide leaves 392 - 24 - 60
    // - 126 = 182. The maximum keeps a very wide score from giving a negative width.
    const float nameW = std::max(watchX - 24.0f * u - painter.MeasureText(score, size).x - nameX, 0.0f);
    // On the player's own row the name moves up to make room for YOU beneath it: at size 24 it
    // spans from 21.6 above the middle to 2.4 below, and YOU starts 4.8 below.
    painter.DrawText(FitText(painter, row.name, size, nameW), {nameX, mid - size * (row.own ? 0.9f : 0.5f)}, size,
                     style_.text, TextAlign::Left);
    if (row.own) painter.DrawText("YOU", {nameX, mid + size * 0.2f}, small, style_.accent, TextAlign::Left);
    // The 4 is the first WATCH index in Controls.
    if (!row.runId.empty())
      DrawButton(painter, RectF{watchX, band.y + 8.0f * u, 92.0f * u, band.h - 16.0f * u}, "WATCH", kLeastText * u, false,
                 input_.Pressed() == static_cast<int>(i) + 4, true);
  }
  if (services_->WatchLoading() == Loading::Loading)
    painter.DrawText("DOWNLOADING THE RUN...", {l.rows.x + l.rows.w * 0.5f, l.rows.y - 2.0f * u}, kLeastText * u,
                     style_.dimText, TextAlign::Center);
  else if (services_->WatchLoading() == Loading::Failed)
    painter.DrawText("THAT RUN CANNOT BE WATCHED HERE", {l.rows.x + l.rows.w * 0.5f, l.rows.y - 2.0f * u}, kLeastText * u,
                     style_.warning, TextAlign::Center);
}

// The count and the syncing note stand where the leaderboard has its tabs, which this screen does
// not draw. Rows already known are listed even while loading goes on.
void OnlineServicesScreens::DrawAchievements(engine::Painter& painter, const Layout& l) const {
  const float u = l.unit;
  const auto rows = services_->AchievementRows();
  const auto unlocked = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.unlocked; });
  painter.DrawText(fmt::format("{} OF {} UNLOCKED", unlocked, rows.size()), {l.rows.x, l.tabs[0].y + 12.0f * u},
                   22.0f * u, style_.dimText, TextAlign::Left);
  if (services_->AchievementsLoading() == Loading::Loading)
    painter.DrawText("SYNCING...", {l.rows.x + l.rows.w, l.tabs[0].y + 12.0f * u}, 20.0f * u, style_.dimText,
                     TextAlign::Right);
  if (rows.empty()) return;
  // All achievements are fitted in without scrolling: up to nine rows are 76 design pixels high,
  // ten are 70, twenty are 35.
  const float rowH = std::min(76.0f * u, l.rows.h / static_cast<float>(rows.size()));
  // The text shrinks with the row but not below the least size: a row of 76 gives 24, while one of
  // 35 would give 11.9 and gets 20.
  const float size = std::max(std::min(24.0f * u, rowH * 0.34f), kLeastText * u);
  const float small = std::max(size * 0.76f, kLeastText * u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const float top = l.rows.y + rowH * static_cast<float>(i);
    const RectF band{l.rows.x, top + 3.0f * u, l.rows.w, rowH - 6.0f * u};
    painter.FillRoundedRect(band, 12.0f * u, style_.panel);
    const float mid = band.y + band.h * 0.5f;
    const engine::Vector2 badge{band.x + 30.0f * u, mid};
    painter.FillCircle(badge, 14.0f * u, row.unlocked ? style_.gold : style_.disabled);
    const float textX = band.x + 58.0f * u;
    const float rightW = 110.0f * u;
    // 492 - 58 - 110 - 12 = 312 design pixels, so a long name or description is fitted before it
    // reaches the state on the right.
    const float textW = std::max(band.w - (textX - band.x) - rightW - 12.0f * u, 0.0f);
    painter.DrawText(FitText(painter, row.name, size, textW), {textX, mid - size * 1.05f}, size,
                     row.unlocked ? style_.text : style_.dimText, TextAlign::Left);
    painter.DrawText(FitText(painter, row.description.empty() ? "A secret" : row.description, small, textW),
                     {textX, mid + size * 0.1f}, small, style_.dimText, TextAlign::Left);
    const float right = band.x + band.w - 14.0f * u;
    // Tested before the steps, so a finished achievement with steps says UNLOCKED instead of
    // showing a full bar.
    if (row.unlocked) {
      painter.DrawText("UNLOCKED", {right, mid - small * 0.5f}, small, style_.gold, TextAlign::Right);
    } else if (row.steps > 0) {
      // Progress: a bar with the count over it.
      const RectF track{right - rightW + 10.0f * u, mid + 4.0f * u, rightW - 10.0f * u, 8.0f * u};
      painter.FillRoundedRect(track, 4.0f * u, style_.disabled);
      // The branch guarantees steps above zero for this division. 30 of 120 fills a quarter of the
      // track; progress past the goal is held to a full bar, though the count beside it shows the
      // number as it is.
      const float done = std::clamp(static_cast<float>(row.progress) / static_cast<float>(row.steps), 0.0f, 1.0f);
      if (done > 0.0f) painter.FillRoundedRect(RectF{track.x, track.y, track.w * done, track.h}, 4.0f * u, style_.accent);
      painter.DrawText(fmt::format("{}/{}", row.progress, row.steps), {right, mid - small * 1.2f}, small, style_.text,
                       TextAlign::Right);
    } else {
      painter.DrawText("LOCKED", {right, mid - small * 0.5f}, small, style_.dimText, TextAlign::Right);
    }
  }
}

}  // namespace services::online
