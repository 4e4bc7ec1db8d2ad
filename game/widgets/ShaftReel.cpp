#include "game/widgets/ShaftReel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/widgets/UiKit.h"

namespace dropshaft {
namespace {

using engine::Color;
using engine::RectF;

// Seconds from one landing to the next; rows pass up the stage at one gap
// in that time, so the ball keeps its height on the stage on average.
constexpr float kRowSeconds = 1.1f;
// Of each row's time: resting and rolling to the hole, then falling.
constexpr float kRollShare = 0.5f;
constexpr int kRowsPerColour = 2;
constexpr float kHoleShare = 0.24f;  // of the stage's width

const std::array<Color, 5> kColours{palette::kTeal, palette::kCoral, palette::kAmber, palette::kViolet, palette::kSky};

// The hole of row k, as a share of the width: on alternate sides, so the
// ball that drops through one always lands on the next row's platform.
float HoleAt(int k) {
  std::uint32_t x = static_cast<std::uint32_t>(k) * 0x9E3779B9u + 0x7F4A7C15u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  const float r = static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
  return (k % 2 == 0) ? 0.2f + 0.2f * r : 0.6f + 0.2f * r;
}

Color ColourOf(int k) { return kColours[static_cast<std::size_t>((k / kRowsPerColour) % static_cast<int>(kColours.size()))]; }

Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * std::clamp(alpha, 0.0f, 1.0f)}; }

float Ease(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

void DrawShaftReel(engine::Painter& painter, const RectF& stage, float seconds, float unit) {
  if (stage.w <= 0.0f || stage.h <= 0.0f) return;
  const float t = std::max(seconds, 0.0f);
  painter.FillRoundedRect(stage, 28.0f * unit, palette::kBackground);

  const float gap = stage.h / 4.2f;
  const float rowsPassed = t / kRowSeconds;
  const int row = static_cast<int>(std::floor(rowsPassed));  // the row the ball is on or falling from
  const float phase = rowsPassed - static_cast<float>(row);
  // Row k's line on the stage: rows scroll up by one gap per row's time.
  const float ballRowY = stage.y + stage.h * 0.42f;
  auto rowY = [&](int k) { return ballRowY + (static_cast<float>(k) - rowsPassed) * gap + gap * 0.5f; };

  // The glow of the depth in the colour of the rows, under everything.
  const Color tint = ColourOf(row);
  painter.FillGlow({stage.x + stage.w * 0.5f, stage.y + stage.h}, stage.w * 0.8f, Faded(tint, 0.18f));

  const float thickness = std::max(16.0f * unit, 2.0f);
  const float margin = 16.0f * unit;
  for (int k = row - 3; k <= row + 5; ++k) {
    if (k < 0) continue;
    const float y = rowY(k);
    // Rows fade in at the bottom and out under the title.
    const float top = stage.y + 90.0f * unit;
    const float bottom = stage.y + stage.h - 70.0f * unit;
    const float alpha = std::min((y - top) / gap, (bottom - y) / gap) * 2.0f;
    if (alpha <= 0.0f) continue;
    const float holeCentre = stage.x + stage.w * HoleAt(k);
    const float holeHalf = stage.w * kHoleShare * 0.5f;
    const Color c = Faded(ColourOf(k), alpha);
    const float left = stage.x + margin;
    const float right = stage.x + stage.w - margin;
    if (holeCentre - holeHalf > left + thickness)
      painter.FillRoundedRect({left, y, holeCentre - holeHalf - left, thickness}, thickness * 0.5f, c);
    if (right - (holeCentre + holeHalf) > thickness)
      painter.FillRoundedRect({holeCentre + holeHalf, y, right - holeCentre - holeHalf, thickness}, thickness * 0.5f, c);
  }

  // The ball: it lands under the last row's hole, rolls to this row's hole
  // and drops through it onto the next row.
  const float radius = 16.0f * unit;
  const float landedX = stage.x + stage.w * (row > 0 ? HoleAt(row - 1) : 0.5f);
  const float holeX = stage.x + stage.w * HoleAt(row);
  float x;
  float y;
  float squash = 0.0f;
  if (phase < kRollShare) {
    const float p = phase / kRollShare;
    x = landedX + (holeX - landedX) * Ease(p);
    // A small bounce off the landing, dying away.
    const float bounce = std::max(0.0f, std::sin(p * 3.14159f * 2.0f)) * (1.0f - p) * 0.35f * gap;
    y = rowY(row) - radius - bounce;
    squash = std::max(0.0f, 1.0f - p * 8.0f);
  } else {
    const float p = (phase - kRollShare) / (1.0f - kRollShare);
    x = holeX;
    y = rowY(row) - radius + (rowY(row + 1) - rowY(row)) * p * p;
  }
  // The trail of a fall, then the ball, flattened for a moment on landing.
  if (phase >= kRollShare)
    for (int i = 1; i <= 4; ++i)
      painter.FillCircle({x, y - static_cast<float>(i) * radius * 0.7f}, radius * (1.0f - 0.18f * i),
                         Faded(palette::kText, 0.16f - 0.03f * static_cast<float>(i)));
  painter.FillGlow({x, y}, radius * 2.6f, Faded(palette::kText, 0.25f));
  const float wide = radius * (1.0f + 0.35f * squash);
  const float tall = radius * (1.0f - 0.3f * squash);
  painter.FillRoundedRect({x - wide, y + radius - 2.0f * tall, 2.0f * wide, 2.0f * tall}, std::min(wide, tall),
                          palette::kText);

  // The landing's splash and its point, rising and fading.
  if (row > 0 && phase < 0.35f) {
    const float p = phase / 0.35f;
    for (int i = 0; i < 6; ++i) {
      const float a = 3.14159f * (0.15f + 0.7f * static_cast<float>(i) / 5.0f);
      const float d = (8.0f + 30.0f * p) * unit;
      painter.FillCircle({landedX + std::cos(a) * d * (i % 2 == 0 ? 1.0f : -1.0f), rowY(row) - std::sin(a) * d},
                         3.0f * unit * (1.0f - p), Faded(ColourOf(row), 1.0f - p));
    }
    painter.DrawText("+1", {landedX, rowY(row) - radius * 2.0f - 40.0f * unit * p - 30.0f * unit}, 26.0f * unit,
                     Faded(palette::kAmber, 1.0f - p), engine::TextAlign::Center);
  }

  // The game's name and the score of the run on the reel.
  painter.FillRect({stage.x + margin, stage.y + 80.0f * unit, stage.w - 2.0f * margin, 1.0f * unit},
                   Faded(palette::kText, 0.12f));
  painter.DrawText("DROPSHAFT", {stage.x + stage.w * 0.5f, stage.y + 18.0f * unit}, 40.0f * unit, palette::kText,
                   engine::TextAlign::Center);
  painter.DrawText("SCORE " + std::to_string(std::max(row, 0)),
                   {stage.x + stage.w * 0.5f, stage.y + stage.h - 52.0f * unit}, 26.0f * unit,
                   Faded(palette::kTextDim, 1.0f), engine::TextAlign::Center);
}

}  // namespace dropshaft
