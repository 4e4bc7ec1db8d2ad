#include "game/world/PlatformsGenerationJob.h"


#include "engine/base/Log.h"
#include "toolkit/Pcg.h"

namespace dropshaft {

void PlatformsGenerationJob::Execute() {
  Velmora::Pcg& random = Velmora::Pcg::Default();
  if (platformLayersCount <= 0) return;

  for (std::int32_t layer = 0; layer < platformLayersCount; ++layer) {
    const float rowY = y[0];
    const Velmora::Rangef row = Velmora::Rangef::Create(leftEdgeX, rightEdgeX);
    // The draw order is part of the level's reproducibility: centre, width, gap.
    const float holeCenter = random.NextFloat(row.Min(), row.Max());
    const float holeSize = random.NextFloat(holeWidth.Min(), holeWidth.Max());
    PlaceRow(rowY, holeCenter, holeSize);
    const float gap = random.NextFloat(height.Min(), height.Max());
    y[0] = rowY - gap;
  }
}

int PlatformsGenerationJob::PlaceRow(float rowY, float holeCenter, float holeSize) const {
  const Velmora::Rangef row = Velmora::Rangef::Create(leftEdgeX, rightEdgeX);
  int placed = 0;
  // A hole over the whole row would split into the whole row, a slab the
  // ball cannot pass: that row stays open instead.
  const bool coversRow = holeCenter - holeSize * 0.5f <= row.Min() && holeCenter + holeSize * 0.5f >= row.Max();
  if (!coversRow)
    for (const Velmora::Rangef& piece : row.SplitByWidth(holeCenter, holeSize)) {
      if (piece.Width() >= platformsWidthMin) {
        platforms.Add(engine::Vector3(piece.Center(), rowY, piece.Width()));
        ++placed;
      }
    }
  if (placed == 0) engine::Log::WarningFormat("Platforms layer at y: {0} was skipped!", engine::GeneralFloat(rowY));
  return placed;
}

}  // namespace dropshaft
